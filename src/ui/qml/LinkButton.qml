import QtQuick

// A button drawn as link-coloured text without a frame; Tab reaches it and Space or Return presses it.
Text {
    id: link
    signal clicked()
    property color linkColor: "#1f6feb"

    color: linkColor
    font.underline: mouse.containsMouse || activeFocus
    activeFocusOnTab: true
    Keys.onSpacePressed: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: link.clicked()

    // Where the keyboard is, for a rider without a mouse.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: link.linkColor
        visible: link.activeFocus
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -4
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
