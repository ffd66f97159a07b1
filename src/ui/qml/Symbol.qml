import QtQuick

// One of our symbol pictures in a colour, sharp at any size.
Image {
    property string name
    property color color: "black"
    property real size: 16

    width: size
    height: size
    sourceSize: Qt.size(size * Screen.devicePixelRatio, size * Screen.devicePixelRatio)
    source: name === "" ? "" : "image://symbol/" + name + "/" + color.toString().replace("#", "")
    fillMode: Image.PreserveAspectFit
    smooth: true
}
