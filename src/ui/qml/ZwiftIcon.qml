import QtQuick

// Zwift's own launcher icon when it is installed, else an orange tile with a white bicycle.
Item {
    width: 64
    height: 64

    Image {
        anchors.fill: parent
        visible: setup.zwiftIconFound
        source: setup.zwiftIconFound ? "image://zwift/icon" : ""
        sourceSize: Qt.size(64 * Screen.devicePixelRatio, 64 * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
    }
    Rectangle {
        objectName: "zwiftTile"
        visible: !setup.zwiftIconFound
        anchors.fill: parent
        anchors.margins: 4
        radius: 14
        color: "#fc6719"
        Symbol {
            anchors.centerIn: parent
            name: "bicycle"
            color: "white"
            size: 34
        }
    }
}
