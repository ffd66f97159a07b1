import QtQuick

// A button drawn as link-coloured text without a frame.
Text {
    id: link
    signal clicked()
    property color linkColor: "#1f6feb"

    color: linkColor
    font.underline: mouse.containsMouse
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: link.clicked()

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -4
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
