import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// The setup window: what the app does, the sign-in steps or the sending state, and the account.
Window {
    id: window
    objectName: "setup"
    title: "Velotta Sync"
    width: 420
    // The height the screen leaves for the window below its title bar, kept up to date by the scene
    // library from the window's screen; 0 while it is not known.
    property int availableHeight: 0
    // Everything shown at once; the window takes that where the screen has room, and otherwise the
    // header and the card scroll above a footer that stays in view.
    readonly property int naturalHeight: Math.ceil(scroller.contentHeight + bottomBlock)
    // The footer with the space around it: 14 px above (the rest of the usual 22 px gap ends the
    // part that scrolls) and the window's 28 px margin below.
    readonly property real bottomBlock: hasBottom ? 14 + lower.implicitHeight + 28 : 0
    readonly property bool hasBottom: signedIn || setup.trayless
    readonly property bool scrolls: naturalHeight > height
    height: availableHeight > 0 ? Math.max(Math.min(naturalHeight, availableHeight), bottomBlock + 160)
                                : naturalHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: colours.window

    SystemPalette {
        id: system
        colorGroup: SystemPalette.Active
    }

    QtObject {
        id: colours
        readonly property color window: system.window
        readonly property color text: system.windowText
        readonly property bool dark: system.window.hslLightness < 0.5
        readonly property color secondary: Qt.rgba(text.r, text.g, text.b, dark ? 0.66 : 0.6)
        readonly property color accent: dark ? "#4d8eff" : "#1f6feb"
        readonly property color link: dark ? "#6ea4ff" : "#1a5fd6"
        readonly property color red: dark ? "#ff6b61" : "#d42a1e"
        readonly property color green: dark ? "#34c759" : "#1fa347"
        readonly property color cardFill: Qt.rgba(text.r, text.g, text.b, dark ? 0.07 : 0.045)
    }

    readonly property bool signedIn: model.account.signedIn

    Item {
        id: content
        anchors.fill: parent

        // Return presses "Done" once signed in (fields in the sign-in views take their own Return).
        focus: true
        Keys.onReturnPressed: if (window.signedIn) setup.close()
        Keys.onEnterPressed: if (window.signedIn) setup.close()

        Flickable {
            id: scroller
            objectName: "scroller"
            width: parent.width
            height: parent.height - window.bottomBlock
            contentWidth: width
            contentHeight: 28 + upper.implicitHeight + (window.hasBottom ? 8 : 28)
            interactive: window.scrolls
            clip: window.scrolls
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "scrollBar"
                policy: window.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))

            // Brings what the keyboard reached into view: Tab never lands on a hidden control.
            function reveal(item) {
                for (let up = item; up; up = up.parent) {
                    if (up === scroller.contentItem) {
                        const place = item.mapToItem(scroller.contentItem, 0, 0)
                        const margin = 12
                        if (place.y - margin < contentY) {
                            contentY = Math.max(0, place.y - margin)
                        } else if (place.y + item.height + margin > contentY + height) {
                            contentY = Math.min(contentHeight - height, place.y + item.height + margin - height)
                        }
                        return
                    }
                }
            }
            Connections {
                target: window
                function onActiveFocusItemChanged() {
                    if (window.activeFocusItem) {
                        scroller.reveal(window.activeFocusItem)
                    }
                }
            }

            ColumnLayout {
                id: upper
                x: 28
                y: 28
                width: 364
                spacing: 22

                // Header: where the rides come from and where they go.
                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    spacing: 14
                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 18
                        ZwiftIcon {
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow-right"
                            color: colours.secondary
                            size: 24
                        }
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 72
                            height: 72
                            source: "image://symbol/velotta-sync"
                            sourceSize: Qt.size(72 * Screen.devicePixelRatio, 72 * Screen.devicePixelRatio)
                        }
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("Your Zwift rides in Velotta")
                        color: colours.text
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                    }
                    Column {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: upper.width
                        spacing: 6
                        Benefit {
                            text: qsTr("Every Zwift ride goes to Velotta by itself")
                            textColor: colours.text
                            checkColor: colours.green
                        }
                        Benefit {
                            text: qsTr("Your past Zwift rides come too")
                            textColor: colours.text
                            checkColor: colours.green
                        }
                        Benefit {
                            text: qsTr("Nothing is lost: power, heart rate and cadence")
                            textColor: colours.text
                            checkColor: colours.green
                        }
                    }
                }

                // No keyring on this desktop: said at once, with what to install, instead of waiting on it.
                Text {
                    objectName: "keyringMissing"
                    visible: setup.keyringMissing
                    Layout.fillWidth: true
                    text: setup.keyringMissingText
                    color: colours.red
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    onVisibleChanged: if (visible) setup.noticeShown(objectName)
                    Component.onCompleted: if (visible) setup.noticeShown(objectName)
                }

                // The card: sign-in steps, or what the app is doing.
                Rectangle {
                    objectName: "card"
                    Layout.fillWidth: true
                    implicitHeight: card.implicitHeight + 32
                    radius: 12
                    color: colours.cardFill

                    Loader {
                        id: card
                        objectName: "cardContent"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        sourceComponent: window.signedIn ? signedInPanel : model.signInFlow.useEmail ? emailView : qrView
                        onLoaded: setup.cardShown(item.objectName)
                    }
                }
            }
        }

        // The footer and the commands stay in view below the part that scrolls.
        Rectangle {
            objectName: "footerDivider"
            visible: window.scrolls && window.hasBottom
            y: scroller.height - 1
            width: parent.width
            height: 1
            color: Qt.rgba(colours.text.r, colours.text.g, colours.text.b, 0.12)
        }

        ColumnLayout {
            id: lower
            objectName: "bottom"
            visible: window.hasBottom
            x: 28
            y: scroller.height + 14
            width: 364
            spacing: 22

            // Footer: done, and whose account this is.
            ColumnLayout {
                objectName: "footer"
                visible: window.signedIn
                Layout.fillWidth: true
                spacing: 10

                Rectangle {
                    objectName: "done"
                    Layout.fillWidth: true
                    implicitHeight: 34
                    radius: 8
                    color: doneMouse.pressed ? Qt.darker(colours.accent, 1.15) : colours.accent
                    border.width: activeFocus ? 2 : 0
                    border.color: Qt.lighter(colours.accent, 1.6)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: setup.close()
                    Keys.onReturnPressed: setup.close()
                    Keys.onEnterPressed: setup.close()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Done")
                    Accessible.onPressAction: setup.close()
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Done")
                        color: "white"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    MouseArea {
                        id: doneMouse
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: setup.close()
                    }
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 6
                    Text {
                        objectName: "account"
                        text: model.account.signedInEmail === "" ? qsTr("Signed in") : model.account.signedInEmail
                        color: colours.secondary
                        font.pixelSize: 12
                    }
                    Text {
                        text: "\u00b7"
                        color: colours.secondary
                        font.pixelSize: 12
                    }
                    LinkButton {
                        objectName: "signOut"
                        text: qsTr("Sign out")
                        font.pixelSize: 12
                        linkColor: colours.link
                        onClicked: model.signOut()
                    }
                }
            }

            // Without a tray this window is the app's menu too.
            ColumnLayout {
                objectName: "commands"
                visible: setup.trayless
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Qt.rgba(colours.text.r, colours.text.g, colours.text.b, 0.12)
                }
                RowLayout {
                    visible: model.isSetUp
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        objectName: "syncNow"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: qsTr("Send new rides now")
                        onClicked: setup.syncNow()
                    }
                    Button {
                        objectName: "chooseFolder"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: qsTr("Change Zwift folder…")
                        onClicked: setup.chooseFolder()
                    }
                }
                LinkButton {
                    objectName: "quit"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Quit Velotta Sync")
                    font.pixelSize: 12
                    linkColor: colours.link
                    onClicked: setup.quit()
                }
            }
        }
    }

    Component {
        id: qrView
        QRView {
            theme: colours
        }
    }
    Component {
        id: emailView
        EmailView {
            theme: colours
        }
    }
    Component {
        id: signedInPanel
        SignedInPanel {
            theme: colours
        }
    }
}
