import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// The Rides window: every ride Velotta Sync knows, newest first, with the rides that need the
// rider's attention on top and a "Try again" button where sending failed.
Window {
    id: window
    objectName: "rides"
    title: qsTr("Your rides")
    width: 520
    // The height the screen leaves for the window below its title bar, kept up to date by the scene
    // library from the window's screen; 0 while it is not known. The list scrolls, so the window
    // takes what there is up to its designed height, and "Done" stays in view.
    property int availableHeight: 0
    readonly property int naturalHeight: 600
    height: availableHeight > 0 ? Math.max(Math.min(naturalHeight, availableHeight), 240) : naturalHeight
    minimumWidth: 420
    minimumHeight: Math.min(320, height)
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
        readonly property color red: dark ? "#ff6b61" : "#d42a1e"
        readonly property color orange: dark ? "#ffa94d" : "#c96a00"
        readonly property color green: dark ? "#34c759" : "#1fa347"
        readonly property color grey: Qt.rgba(text.r, text.g, text.b, dark ? 0.45 : 0.38)
        readonly property color cardFill: Qt.rgba(text.r, text.g, text.b, dark ? 0.07 : 0.045)
        readonly property color attentionFill: dark ? Qt.rgba(1, 0.42, 0.38, 0.12) : Qt.rgba(0.83, 0.16, 0.12, 0.07)
        readonly property color divider: Qt.rgba(text.r, text.g, text.b, 0.1)
    }

    // Buttons in the desktop's own colours, light or dark.
    component PaletteButton: Button {
        palette.button: system.button
        palette.buttonText: system.buttonText
        palette.window: system.window
        palette.windowText: system.windowText
        palette.highlight: colours.accent
        palette.highlightedText: "#ffffff"
    }

    Shortcut {
        sequences: [StandardKey.Close, "Escape"]
        onActivated: window.close()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: qsTr("Your rides")
                color: colours.text
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            Text {
                objectName: "summary"
                Layout.fillWidth: true
                text: rides.attentionCount > 0
                      //: %1 says how many rides need attention, e.g. "2 rides need attention".
                      ? qsTr("%1. Each one says why it wasn't sent.").arg(rides.attentionText)
                      : rides.count === 0 ? "" : qsTr("Everything Velotta Sync has found in your Zwift folder.")
                visible: text !== ""
                color: rides.attentionCount > 0 ? colours.red : colours.secondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "folderUnreadable"
                Layout.fillWidth: true
                visible: rides.folderUnreadable
                text: qsTr("The Zwift folder can't be read right now, so this list shows only the rides Velotta Sync remembers.")
                color: colours.orange
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: colours.cardFill

            ListView {
                id: list
                objectName: "rideList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: rides
                spacing: 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: Item {
                    id: row
                    required property int index
                    required property string key
                    required property string name
                    required property string dateText
                    required property string sizeText
                    required property string summaryText
                    required property string state
                    required property string stateText
                    required property string detail
                    required property bool canRetry
                    required property bool needsAttention
                    required property bool fileGone

                    objectName: "ride-" + name
                    width: ListView.view.width
                    height: body.implicitHeight + 24

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: 8
                        color: row.needsAttention ? colours.attentionFill : "transparent"
                    }
                    Rectangle {
                        visible: row.index > 0 && !row.needsAttention
                        anchors.top: parent.top
                        x: 46
                        width: parent.width - 58
                        height: 1
                        color: colours.divider
                    }

                    RowLayout {
                        id: body
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12

                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 1
                            size: 20
                            name: row.state === "sent" ? "check-circle"
                                  : row.state === "waiting" ? "clock-circle"
                                  : row.state === "failing" ? "retry-circle"
                                  : row.state === "givenUp" ? "exclamation-circle" : "minus-circle"
                            color: row.state === "sent" ? colours.green
                                   : row.state === "waiting" ? colours.accent
                                   : row.state === "failing" ? colours.orange
                                   : row.state === "givenUp" ? colours.red : colours.grey
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    Layout.fillWidth: true
                                    text: row.dateText
                                    color: colours.text
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    objectName: "stateText"
                                    text: row.stateText
                                    color: row.needsAttention ? colours.red : colours.secondary
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                            Text {
                                objectName: "what"
                                Layout.fillWidth: true
                                // What the ride was where its file told; its size until then.
                                text: row.name + "  \u00b7  " + (row.summaryText !== "" ? row.summaryText : row.sizeText)
                                color: colours.secondary
                                font.pixelSize: 12
                                elide: Text.ElideMiddle
                            }
                            Text {
                                objectName: "detail"
                                Layout.fillWidth: true
                                Layout.topMargin: 2
                                text: row.detail
                                color: row.needsAttention ? colours.text : colours.secondary
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                            }
                        }

                        PaletteButton {
                            objectName: "tryAgain"
                            visible: row.canRetry
                            Layout.alignment: Qt.AlignVCenter
                            text: qsTr("Try again")
                            onClicked: rides.tryAgain(row.key)
                        }
                    }
                }

                Text {
                    objectName: "empty"
                    anchors.centerIn: parent
                    width: parent.width - 64
                    visible: list.count === 0
                    text: qsTr("No rides yet. Rides show up here once Zwift saves them in your Zwift folder.")
                    color: colours.secondary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PaletteButton {
                objectName: "tryAgainAll"
                visible: rides.attentionCount > 1
                text: qsTr("Try all again")
                onClicked: rides.tryAgainAll()
            }
            Item { Layout.fillWidth: true }
            PaletteButton {
                objectName: "done"
                text: qsTr("Done")
                highlighted: true
                onClicked: window.close()
            }
        }
    }
}
