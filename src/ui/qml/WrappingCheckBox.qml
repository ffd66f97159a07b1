import QtQuick
import QtQuick.Controls

// A check box whose label wraps inside its column instead of running past the window's edge, as
// a longer translation would.
CheckBox {
    id: box
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    contentItem: Text {
        leftPadding: box.indicator && !box.mirrored ? box.indicator.width + box.spacing : 0
        rightPadding: box.indicator && box.mirrored ? box.indicator.width + box.spacing : 0
        text: box.text
        font: box.font
        color: box.palette.windowText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
