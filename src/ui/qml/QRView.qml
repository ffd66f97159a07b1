import QtQuick
import QtQuick.Controls
import Velotta

// Pairing with the phone: the link as a QR code while a pairing is open. The pairing job runs while
// this view is on screen.
Column {
    id: view
    objectName: "qrView"
    property var theme

    spacing: 12

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 160
        height: 160
        radius: 10
        color: "white"
        border.color: theme.dark ? "transparent" : Qt.rgba(0, 0, 0, 0.08)

        QRCode {
            objectName: "qrCode"
            anchors.fill: parent
            anchors.margins: 10
            visible: model.phonePairing.pairingLink !== ""
            text: model.phonePairing.pairingLink
        }
        BusyIndicator {
            objectName: "pairingBusy"
            anchors.centerIn: parent
            width: 32
            height: 32
            running: model.phonePairing.pairingLink === ""
            visible: running
            palette.dark: "#6e6e73"
        }
    }
    Text {
        id: caption
        // It may reach into the card's padding, as far as the card's edge; longer, it wraps.
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(Math.ceil(captionLine.advanceWidth) + 1, parent.width + 32)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Scan with your iPhone camera to sign in")
        TextMetrics {
            id: captionLine
            font: caption.font
            text: caption.text
        }
        color: theme.text
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "pairError"
        width: parent.width
        visible: model.phonePairing.pairError !== ""
        text: model.phonePairing.pairError
        color: theme.red
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    LinkButton {
        objectName: "useEmail"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Use email instead")
        font.pixelSize: 13
        linkColor: theme.link
        onClicked: model.signInFlow.useEmail = true
    }

    Component.onCompleted: model.phonePairing.start()
    Component.onDestruction: model.phonePairing.stop()
}
