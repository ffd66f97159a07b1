import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Signing in with an e-mailed code (or the review account's password).
ColumnLayout {
    id: view
    objectName: "emailView"
    property var theme

    spacing: 10

    Text {
        visible: model.stage === 0
        text: "Your Velotta email"
        color: theme.secondary
        font.pixelSize: 13
    }
    Text {
        visible: model.stage === 1
        Layout.fillWidth: true
        text: "Code sent to " + model.email
        color: theme.secondary
        font.pixelSize: 13
        elide: Text.ElideMiddle
    }
    RowLayout {
        visible: model.stage === 0
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "emailField"
            Layout.fillWidth: true
            placeholderText: "Email"
            text: model.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            focus: model.stage === 0
            onTextEdited: model.email = text
            onAccepted: model.sendCode()
        }
        Button {
            objectName: "sendCode"
            text: "Send code"
            enabled: !model.working && model.email.indexOf("@") >= 0
            onClicked: model.sendCode()
        }
    }
    RowLayout {
        visible: model.stage === 1
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "codeField"
            Layout.fillWidth: true
            placeholderText: "Code"
            text: model.code
            inputMethodHints: Qt.ImhDigitsOnly
            focus: model.stage === 1
            onTextEdited: model.code = text
            onAccepted: model.verify()
        }
        Button {
            objectName: "verifyCode"
            text: "Sign in"
            enabled: !model.working && setup.numericCount(model.code) >= 6
            onClicked: model.verify()
        }
    }
    RowLayout {
        visible: model.stage === 2
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "Password"
            text: model.password
            echoMode: TextInput.Password
            focus: model.stage === 2
            onTextEdited: model.password = text
            onAccepted: model.verify()
        }
        Button {
            objectName: "verifyPassword"
            text: "Sign in"
            enabled: !model.working && model.password !== ""
            onClicked: model.verify()
        }
    }
    LinkButton {
        objectName: "scanInstead"
        visible: model.stage === 0
        text: "Scan with iPhone instead"
        font.pixelSize: 13
        linkColor: theme.link
        onClicked: {
            model.useEmail = false
            model.startOver()
        }
    }
    LinkButton {
        objectName: "anotherEmail"
        visible: model.stage !== 0
        text: "Use another email"
        font.pixelSize: 13
        linkColor: theme.link
        onClicked: model.startOver()
    }
    Text {
        objectName: "signInError"
        Layout.fillWidth: true
        visible: model.signInError !== ""
        text: model.signInError
        color: theme.red
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
