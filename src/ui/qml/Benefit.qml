import QtQuick

// One line of the header's benefit list: a green check mark and its text, which wraps rather than
// run past maximumWidth (texts in other languages are longer).
Row {
    property alias text: label.text
    property color textColor
    property color checkColor
    property real maximumWidth: 364

    spacing: 8
    Symbol {
        name: "check-circle"
        color: checkColor
        size: 17
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: label
        // Its one-line width, measured apart: a wrapping text's own implicit width follows its width.
        width: Math.min(Math.ceil(oneLine.advanceWidth) + 1, maximumWidth - 17 - parent.spacing)
        wrapMode: Text.Wrap
        color: textColor
        font.pixelSize: 14
        anchors.verticalCenter: parent.verticalCenter
        TextMetrics {
            id: oneLine
            font: label.font
            text: label.text
        }
    }
}
