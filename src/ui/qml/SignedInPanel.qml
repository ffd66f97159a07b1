import QtQuick
import QtQuick.Controls

// Signed in: the sending progress or the status, and the open-at-login choice.
Column {
    id: panel
    objectName: "signedInPanel"
    property var theme

    spacing: 14

    Item {
        objectName: "progressBar"
        visible: model.sending
        width: parent.width
        height: 6
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(theme.text.r, theme.text.g, theme.text.b, 0.1)
        }
        Rectangle {
            objectName: "progressFill"
            height: parent.height
            radius: height / 2
            width: Math.max(8, parent.width * model.sendingDone / Math.max(model.sendingTotal, 1))
            color: theme.accent
        }
    }
    Text {
        objectName: "sendingCount"
        visible: model.sending
        width: parent.width
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        //: %1 is the ride being sent, %2 how many this check sends.
        text: qsTr("Sending your Zwift rides: %1 of %2").arg(model.sendingDone + 1).arg(model.sendingTotal)
        color: theme.secondary
        font.pixelSize: 14
    }
    Text {
        objectName: "sendingNote"
        visible: model.sending
        width: parent.width
        //: %1 says how long is left, e.g. "About 2 minutes left."
        text: qsTr("%1 You can close this window. Velotta Sync keeps sending in the background.")
              .arg(setup.timeLeft(model.sendingTotal - model.sendingDone))
        color: theme.secondary
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Row {
        objectName: "statusLabel"
        visible: !model.sending
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 7
        Symbol {
            objectName: "statusIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: model.statusAllGood ? "check-circle" : "exclamation-circle"
            color: model.statusAllGood ? theme.accent : theme.red
            size: 18
        }
        Text {
            objectName: "statusText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, panel.width - 25)
            text: model.statusLine
            color: theme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }
    LinkButton {
        objectName: "ridesLink"
        visible: setup.rides !== null
        anchors.horizontalCenter: parent.horizontalCenter
        text: setup.rides && setup.rides.attentionCount > 0
              //: %1 says how many rides need attention, e.g. "2 rides need attention".
              ? qsTr("Your rides: %1").arg(setup.rides.attentionText)
              : qsTr("Your rides")
        linkColor: setup.rides && setup.rides.attentionCount > 0 ? theme.red : theme.link
        font.pixelSize: 13
        onClicked: setup.openRides()
    }
    WrappingCheckBox {
        objectName: "notificationsEnabled"
        visible: setup.rides !== null
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Tell me when rides are sent or need attention")
        checked: setup.notificationsEnabled
        onToggled: setup.notificationsEnabled = checked
    }
    WrappingCheckBox {
        id: openAtLogin
        objectName: "openAtLogin"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Open when you log in")
        checked: model.openAtLogin
        onToggled: {
            model.setOpenAtLogin(checked)
            // Show what the system reports, which may differ from what was asked for.
            checked = Qt.binding(function() { return model.openAtLogin })
        }
    }
    Text {
        objectName: "openAtLoginWarning"
        visible: !model.openAtLogin
        width: Math.min(implicitWidth, parent.width)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Rides only go to Velotta while this app is open.")
        color: theme.red
        font.pixelSize: 13
    }
}
