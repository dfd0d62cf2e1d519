import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Auth

// The sign-in page: server address (behind "Vis URL"), e-mail, password, "Husk meg", the sign-in
// button and the jobs held offline on this computer.
FocusScope {
    id: page
    objectName: "LoginScreen"
    property var route

    readonly property color cardColor: "#0D1E2B"
    readonly property color cardBorder: "#1E3A4C"
    readonly property color textColor: "#F4FCFF"
    readonly property color mutedColor: Theme.onSurfaceVariant

    LoginScreenState {
        id: screenState
        objectName: "loginState"
        onClearFocusRequested: focusSink.forceActiveFocus()
    }

    // Takes the keyboard focus when the fields give it up.
    Item {
        id: focusSink
        objectName: "focusSink"
        focus: true
    }

    // Decoration: a vertical gradient with three soft glowing circles.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0A1C28" }
            GradientStop { position: 0.55; color: "#061019" }
            GradientStop { position: 1.0; color: "#081622" }
        }
    }
    Canvas {
        id: glow
        anchors.fill: parent
        onAvailableChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        function circle(ctx, x, y, r, rgb, alpha) {
            const g = ctx.createRadialGradient(x, y, 0, x, y, r)
            g.addColorStop(0, "rgba(" + rgb + "," + alpha + ")")
            g.addColorStop(1, "rgba(" + rgb + ",0)")
            ctx.fillStyle = g
            ctx.fillRect(x - r, y - r, 2 * r, 2 * r)
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            circle(ctx, width * 0.12, height * 0.18, Math.max(width, height) * 0.32, "77,182,172", 0.22)
            circle(ctx, width * 0.90, height * 0.30, Math.max(width, height) * 0.26, "64,140,200", 0.16)
            circle(ctx, width * 0.55, height * 0.98, Math.max(width, height) * 0.30, "77,182,172", 0.12)
        }
    }

    Flickable {
        id: scroller
        objectName: "loginScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Item {
            width: scroller.width
            height: scroller.contentHeight

            Rectangle {
                id: card
                objectName: "loginCard"
                width: Math.min(520, parent.width - 32)
                height: column.implicitHeight + 56
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(32, (parent.height - height) / 2)
                radius: 24
                color: page.cardColor
                border.width: 1
                border.color: page.cardBorder

                // A soft shadow below the card.
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 10
                    anchors.bottomMargin: -10
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: parent.radius
                    color: "#000000"
                    opacity: 0.35
                }

                ColumnLayout {
                    id: column
                    x: 28
                    y: 28
                    width: parent.width - 56
                    spacing: 14

                    ProgressBar {
                        objectName: "preferencesProgress"
                        Layout.fillWidth: true
                        visible: screenState.loadingPreferences
                        indeterminate: true
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        PlainLabel {
                            objectName: "titleLabel"
                            text: "Ruvik"
                            textFormat: Text.PlainText
                            color: page.textColor
                            font.pixelSize: 38
                            font.weight: Font.Bold
                        }
                        PlainLabel {
                            objectName: "subtitleLabel"
                            Layout.fillWidth: true
                            text: "Trygg styring av oppdrag, risiko og rapporter."
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: page.mutedColor
                            font.pixelSize: 16
                        }
                    }

                    Button {
                        id: addressToggle
                        objectName: "addressToggle"
                        flat: true
                        Layout.leftMargin: -8
                        text: screenState.addressShown ? "Skjul URL" : "Vis URL"
                        Accessible.name: text
                        onClicked: screenState.toggleAddress()
                        contentItem: Row {
                            spacing: 8
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 20
                                name: screenState.addressShown ? "visibility_off" : "link"
                                color: Theme.primary
                            }
                            PlainLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: addressToggle.text
                                textFormat: Text.PlainText
                                color: Theme.primary
                                font.pixelSize: 15
                                font.weight: Font.Medium
                            }
                        }
                    }

                    TextField {
                        id: serverUrlField
                        objectName: "serverUrlField"
                        Layout.fillWidth: true
                        visible: screenState.addressShown
                        placeholderText: "Serveradresse"
                        Accessible.name: placeholderText
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        selectByMouse: true
                        text: screenState.serverUrl
                        onTextChanged: screenState.serverUrl = text
                        onCursorPositionChanged: screenState.fieldTouched()
                    }

                    TextField {
                        id: emailField
                        objectName: "emailField"
                        Layout.fillWidth: true
                        placeholderText: "E-post"
                        Accessible.name: placeholderText
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        selectByMouse: true
                        text: screenState.email
                        onTextChanged: screenState.email = text
                        onCursorPositionChanged: screenState.fieldTouched()
                    }

                    TextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        placeholderText: "Passord"
                        Accessible.name: placeholderText
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        selectByMouse: true
                        text: screenState.password
                        onTextChanged: screenState.password = text
                        // A password field's name reaches a screen reader only through this.
                        AccessibleField { field: passwordField; name: passwordField.placeholderText }
                    }

                    CheckBox {
                        objectName: "rememberMeBox"
                        Layout.leftMargin: -8
                        text: "Husk meg"
                        Accessible.name: text
                        checked: screenState.rememberMe
                        onToggled: screenState.rememberMe = checked
                    }

                    PlainLabel {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        visible: screenState.errorText !== ""
                        text: screenState.errorText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "#FF8F8F"
                        font.pixelSize: 14
                    }

                    Button {
                        id: signInButton
                        objectName: "signInButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        highlighted: true
                        enabled: !screenState.signingIn
                        text: screenState.signingIn ? "Logger inn..." : "Logg inn"
                        Accessible.name: text
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        font.capitalization: Font.MixedCase
                        onClicked: screenState.signIn()
                        contentItem: PlainLabel {
                            text: signInButton.text
                            textFormat: Text.PlainText
                            font: signInButton.font
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: signInButton.enabled ? Theme.onPrimary : page.mutedColor
                        }
                    }

                    // The jobs held offline: a thin line while the first read runs, nothing when
                    // there are none, else a card with one tile per job.
                    Rectangle {
                        id: offlineProgress
                        objectName: "offlineProgress"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 2
                        visible: screenState.offlineLoading && screenState.offlineJobs.length === 0
                        color: "transparent"
                        clip: true
                        Rectangle {
                            id: runner
                            width: parent.width / 3
                            height: 2
                            color: Theme.primary
                            NumberAnimation on x {
                                running: offlineProgress.visible
                                from: -runner.width
                                to: offlineProgress.width
                                duration: 1200
                                loops: Animation.Infinite
                            }
                        }
                    }

                    Rectangle {
                        objectName: "offlineCard"
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        visible: screenState.offlineJobs.length > 0
                        implicitHeight: offlineContent.implicitHeight + 32
                        radius: 18
                        color: "#10283A"
                        border.width: 1
                        border.color: page.cardBorder

                        // Made only while there are jobs to show: a first start has none and
                        // does not pay for the list before its first frame.
                        Loader {
                            id: offlineContent
                            x: 16
                            y: 16
                            width: parent.width - 32
                            active: screenState.offlineJobs.length > 0
                            sourceComponent: ColumnLayout {
                                spacing: 10

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Icon {
                                        size: 24
                                        name: "cloud"
                                        color: Theme.primary
                                    }
                                    PlainLabel {
                                        objectName: "offlineTitle"
                                        Layout.fillWidth: true
                                        text: "Tilgjengelig offline"
                                        textFormat: Text.PlainText
                                        color: page.textColor
                                        font.pixelSize: 18
                                        font.weight: Font.DemiBold
                                    }
                                }
                                PlainLabel {
                                    objectName: "offlineHint"
                                    Layout.fillWidth: true
                                    text: "Åpne prosjekt som allerede er lastet ned på denne enheten."
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WordWrap
                                    color: page.mutedColor
                                    font.pixelSize: 14
                                }

                                ColumnLayout {
                                    objectName: "offlineList"
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    spacing: 10
                                    Accessible.role: Accessible.List
                                    Accessible.name: "Tilgjengelig offline"

                                    Repeater {
                                        model: screenState.offlineJobs
                                        delegate: Rectangle {
                                            id: tile
                                            required property var modelData
                                            required property int index
                                            objectName: "offlineTile_" + index
                                            Layout.fillWidth: true
                                            implicitHeight: tileColumn.implicitHeight + 24
                                            radius: 14
                                            color: "#0B1C29"
                                            border.width: 1
                                            border.color: "#23465C"

                                            RowLayout {
                                                id: tileColumn
                                                x: 14
                                                y: 12
                                                width: parent.width - 28
                                                spacing: 12

                                              ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 4

                                                PlainLabel {
                                                    objectName: "offlineJobTitle"
                                                    Layout.fillWidth: true
                                                    text: tile.modelData.title
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    color: page.textColor
                                                    font.pixelSize: 16
                                                    font.weight: Font.DemiBold
                                                }
                                                PlainLabel {
                                                    objectName: "offlineJobSubtitle"
                                                    Layout.fillWidth: true
                                                    visible: text !== ""
                                                    text: tile.modelData.subtitle
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    color: page.mutedColor
                                                    font.pixelSize: 13
                                                }
                                                PlainLabel {
                                                    objectName: "offlineJobAbras"
                                                    Layout.fillWidth: true
                                                    text: tile.modelData.abraText
                                                    textFormat: Text.PlainText
                                                    color: page.mutedColor
                                                    font.pixelSize: 13
                                                }
                                                PlainLabel {
                                                    objectName: "offlineJobSync"
                                                    Layout.fillWidth: true
                                                    text: tile.modelData.syncText
                                                    textFormat: Text.PlainText
                                                    color: page.mutedColor
                                                    font.pixelSize: 13
                                                }
                                              }
                                                Button {
                                                    id: openButton
                                                    objectName: "openOfflineButton"
                                                    Layout.alignment: Qt.AlignVCenter
                                                    Material.background: Theme.primaryContainer
                                                    text: "Åpne offline"
                                                    Accessible.name: text
                                                    onClicked: screenState.openOffline(tile.index)
                                                    contentItem: Row {
                                                        spacing: 8
                                                        PlainLabel {
                                                            anchors.verticalCenter: parent.verticalCenter
                                                            text: openButton.text
                                                            textFormat: Text.PlainText
                                                            color: page.textColor
                                                            font.pixelSize: 14
                                                            font.weight: Font.Medium
                                                        }
                                                        Icon {
                                                            anchors.verticalCenter: parent.verticalCenter
                                                            size: 18
                                                            name: "arrow_forward"
                                                        }
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
