import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Signing in with an e-mailed code (or the review account's password).
ColumnLayout {
    id: view
    objectName: "emailView"
    property var theme
    readonly property var flow: model.signInFlow

    spacing: 10

    Text {
        visible: flow.stage === 0
        text: qsTr("Your Velotta email")
        color: theme.secondary
        font.pixelSize: 13
    }
    Text {
        visible: flow.stage === 1
        Layout.fillWidth: true
        //: %1 is the e-mail address the code went to.
        text: qsTr("Code sent to %1").arg(flow.email)
        color: theme.secondary
        font.pixelSize: 13
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    RowLayout {
        visible: flow.stage === 0
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "emailField"
            Layout.fillWidth: true
            placeholderText: qsTr("Email")
            text: flow.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            focus: flow.stage === 0
            onTextEdited: flow.email = text
            onAccepted: flow.sendCode()
        }
        Button {
            objectName: "sendCode"
            text: qsTr("Send code")
            enabled: !flow.working && flow.email.indexOf("@") >= 0
            onClicked: flow.sendCode()
        }
    }
    RowLayout {
        visible: flow.stage === 1
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "codeField"
            Layout.fillWidth: true
            //: The one-time code sent by e-mail.
            placeholderText: qsTr("Code")
            text: flow.code
            inputMethodHints: Qt.ImhDigitsOnly
            focus: flow.stage === 1
            onTextEdited: flow.code = text
            onAccepted: flow.verify()
        }
        Button {
            objectName: "verifyCode"
            text: qsTr("Sign in")
            enabled: !flow.working && setup.numericCount(flow.code) >= 6
            onClicked: flow.verify()
        }
    }
    RowLayout {
        visible: flow.stage === 2
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            text: flow.password
            echoMode: TextInput.Password
            focus: flow.stage === 2
            onTextEdited: flow.password = text
            onAccepted: flow.verify()
        }
        Button {
            objectName: "verifyPassword"
            text: qsTr("Sign in")
            enabled: !flow.working && flow.password !== ""
            onClicked: flow.verify()
        }
    }
    LinkButton {
        objectName: "scanInstead"
        visible: flow.stage === 0
        text: qsTr("Scan with iPhone instead")
        font.pixelSize: 13
        linkColor: theme.link
        onClicked: {
            flow.useEmail = false
            flow.startOver()
        }
    }
    LinkButton {
        objectName: "anotherEmail"
        visible: flow.stage !== 0
        text: qsTr("Use another email")
        font.pixelSize: 13
        linkColor: theme.link
        onClicked: flow.startOver()
    }
    Text {
        objectName: "signInError"
        Layout.fillWidth: true
        visible: flow.error !== ""
        text: flow.error
        color: theme.red
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
