import QtQuick

// One line of the header's benefit list: a green check mark and its text.
Row {
    property alias text: label.text
    property color textColor
    property color checkColor

    spacing: 8
    Symbol {
        name: "check-circle"
        color: checkColor
        size: 17
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: label
        color: textColor
        font.pixelSize: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
