import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The user's course certificates with upload, and for admin levels 1 to 3 the section "Alle kurs"
// with another user's certificates (read only).
UtilityScreen {
    id: page
    objectName: "CoursesScreen"
    title: "Kurs"
    activeTab: UtilityTab.Courses

    CoursesScreenState {
        id: screenState
        objectName: "coursesState"
        onUploadNameRequested: function (path, proposedName) { uploadDialog.ask(path, proposedName) }
    }

    BusyIndicator {
        objectName: "coursesLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 40
        visible: screenState.loading
        running: visible
    }

    UtilitySectionCard {
        objectName: "coursesFailed"
        visible: !screenState.loading && screenState.failed
        title: "Kurs"
        PlainLabel {
            Layout.fillWidth: true
            text: "Kunne ikke hente kurs akkurat nå."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.78)
        }
        Button {
            objectName: "coursesRetry"
            text: "Prøv igjen"
            highlighted: true
            Accessible.name: text
            icon.source: Icons.source("refresh", "#FFFFFF", false)
            onClicked: screenState.refresh()
        }
    }

    // "Alle kurs": another user's certificates.
    UtilitySectionCard {
        id: managedSection
        objectName: "managedCoursesSection"
        visible: !screenState.loading && !screenState.failed && screenState.canViewManagedCourses
        title: "Alle kurs"
        trailing: Button {
            objectName: "managedCoursesToggle"
            text: screenState.sectionOpen ? "Skjul" : "Vis"
            flat: true
            Accessible.name: text
            icon.source: Icons.source(screenState.sectionOpen ? "visibility_off" : "visibility", "#F4FCFF", false)
            background: Rectangle {
                implicitHeight: 38
                radius: 19
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.35)
            }
            onClicked: screenState.sectionOpen = !screenState.sectionOpen
        }

        PlainLabel {
            objectName: "managedIntro"
            visible: screenState.sectionOpen
            Layout.fillWidth: true
            text: screenState.managedIntroText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        BusyIndicator {
            objectName: "managedUsersLoading"
            visible: screenState.sectionOpen && screenState.loadingUsers
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            objectName: "managedNoUsers"
            visible: screenState.sectionOpen && !screenState.loadingUsers && !screenState.hasManagedUsers
            Layout.fillWidth: true
            text: "Ingen brukere tilgjengelig."
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        ColumnLayout {
            visible: screenState.sectionOpen && !screenState.loadingUsers && screenState.hasManagedUsers
            Layout.fillWidth: true
            spacing: 12

            // Read-only: a tap opens the user picker.
            AbstractButton {
                id: userField
                objectName: "managedUserField"
                Layout.fillWidth: true
                implicitHeight: 58
                Accessible.role: Accessible.ComboBox
                Accessible.name: "Velg bruker"
                Accessible.description: screenState.selectedUserText
                onClicked: userPicker.openPicker()
                background: HistoryInputDecoration {
                    label: "Velg bruker"
                    prefixIcon: "search"
                    focused: userField.activeFocus
                }
                contentItem: Item {
                    PlainLabel {
                        x: 44
                        y: 26
                        width: parent.width - x - 40
                        text: screenState.selectedUserText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#F4FCFF"
                    }
                    Icon {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_drop_down"
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    objectName: "managedCoursesHeading"
                    Layout.fillWidth: true
                    text: screenState.selectedUserName !== "" ? "Kurs for " + screenState.selectedUserName : "Velg bruker"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FFFFFF"
                    font.pixelSize: 18
                    font.weight: Font.ExtraBold
                }
                ToolButton {
                    id: managedRefresh
                    objectName: "managedCoursesRefresh"
                    enabled: !screenState.loadingManagedCourses
                    Accessible.name: "Oppdater kurs"
                    ToolTip.text: "Oppdater kurs" // fixed text
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: screenState.reloadManagedCourses()
                    contentItem: Icon {
                        name: "refresh"
                        color: managedRefresh.enabled ? "#F4FCFF" : Qt.rgba(1, 1, 1, 0.35)
                    }
                }
            }
            BusyIndicator {
                objectName: "managedCoursesLoading"
                visible: screenState.loadingManagedCourses
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            PlainLabel {
                objectName: "managedNoCourses"
                visible: !screenState.loadingManagedCourses && screenState.managedCourseRows.count === 0
                Layout.fillWidth: true
                text: "Ingen kurs registrert på valgt bruker."
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            ColumnLayout {
                objectName: "managedCoursesList"
                visible: !screenState.loadingManagedCourses
                Layout.fillWidth: true
                spacing: 12
                Accessible.role: Accessible.List
                Accessible.name: "Kurs for " + screenState.selectedUserName
                Repeater {
                    model: screenState.managedCourseRows
                    delegate: CourseListCard {
                        required property var modelData
                        Layout.fillWidth: true
                        cardState: screenState.cardFor(modelData, true)
                        editable: false
                    }
                }
            }
        }
    }

    PlainLabel {
        objectName: "ownCoursesHeading"
        visible: !screenState.loading && !screenState.failed
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Mine kurs"
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: 20
        font.weight: Font.ExtraBold
    }

    RowLayout {
        visible: !screenState.loading && !screenState.failed
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "coursesRefresh"
            Accessible.name: "Oppdater"
            ToolTip.text: "Oppdater" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: screenState.refresh()
            contentItem: Icon { name: "refresh"; color: "#F4FCFF" }
        }
        Button {
            id: uploadButton
            objectName: "uploadCourse"
            text: screenState.uploading ? "Laster opp..." : "Last opp kursbevis"
            enabled: !screenState.uploading
            highlighted: true
            Accessible.name: text
            icon.source: screenState.uploading ? "" : Icons.source("upload", "#FFFFFF", false)
            onClicked: screenState.pickCourseFile()
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                width: 24
                height: 24
                visible: screenState.uploading
                running: visible
            }
        }
    }

    PlainLabel {
        objectName: "noOwnCourses"
        visible: !screenState.loading && !screenState.failed && screenState.courseRows.count === 0
        Layout.fillWidth: true
        text: "Ingen kurs lastet opp."
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    ColumnLayout {
        objectName: "ownCoursesList"
        visible: !screenState.loading && !screenState.failed
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Mine kurs"
        // The rows stay while the list is read again: a card's open dialog or action goes on.
        Repeater {
            model: screenState.courseRows
            delegate: CourseListCard {
                required property var modelData
                Layout.fillWidth: true
                cardState: screenState.cardFor(modelData)
                editable: true
            }
        }
    }

    // The course name of a picked file.
    PlainDialog {
        id: uploadDialog
        objectName: "uploadNameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent ? parent.width - 48 : 460)
        modal: true
        title: "Last opp kursbevis"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.62) }
        property string path: ""
        property bool accepted: false

        function ask(filePath, proposedName) {
            path = filePath
            accepted = false
            courseNameField.text = proposedName
            open()
        }
        onOpened: courseNameField.forceActiveFocus()
        onClosed: {
            const name = courseNameField.text
            courseNameField.focus = false
            if (accepted)
                screenState.upload(path, name)
        }

        contentItem: ColumnLayout {
            spacing: 6
            // A label that stays when the field is filled (a placeholder goes).
            Label {
                objectName: "uploadNameLabel"
                text: "Kursnavn"
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 13
            }
            TextField {
                id: courseNameField
                objectName: "uploadNameField"
                Layout.fillWidth: true
                Accessible.name: "Kursnavn"
                // Enter does not send: only "Last opp" does.
                Keys.onReturnPressed: function (event) { event.accepted = true }
                Keys.onEnterPressed: function (event) { event.accepted = true }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Dette vises på kurskortet ditt."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "uploadNameCancel"
                text: "Avbryt"
                flat: true
                Accessible.name: text
                onClicked: uploadDialog.close()
            }
            Button {
                objectName: "uploadNameConfirm"
                text: "Last opp"
                highlighted: true
                Accessible.name: text
                onClicked: {
                    uploadDialog.accepted = true
                    uploadDialog.close()
                }
            }
        }
    }

    // The user picker of "Alle kurs".
    PlainDialog {
        id: userPicker
        objectName: "userPickerDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, parent ? parent.width - 32 : 560)
        height: Math.min(480 + 140, parent ? parent.height - 32 : 620)
        modal: true
        title: "Velg bruker"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.62) }
        property var rows: []
        property var chosenId: undefined

        function openPicker() {
            if (!screenState.hasManagedUsers)
                return
            chosenId = undefined
            searchField.text = ""
            rows = screenState.matchingUsers("")
            open()
        }
        onOpened: searchField.forceActiveFocus()
        onClosed: {
            searchField.focus = false
            if (chosenId !== undefined)
                screenState.chooseUser(chosenId)
        }

        contentItem: ColumnLayout {
            spacing: 10
            HistoryTextField {
                id: searchField
                objectName: "userSearchField"
                Layout.fillWidth: true
                label: "Søk etter navn, e-post, LBU eller LPG"
                prefixIcon: "search"
                onTextChanged: userPicker.rows = screenState.matchingUsers(text)
            }
            PlainLabel {
                objectName: "userPickerNoMatch"
                visible: userPicker.rows.length === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "Ingen treff."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            ListView {
                objectName: "userPickerList"
                visible: userPicker.rows.length > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: userPicker.rows
                Accessible.role: Accessible.List
                Accessible.name: "Brukere"
                ScrollBar.vertical: ScrollBar {}
                delegate: PlainItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "userRow_" + modelData.id
                    width: ListView.view.width
                    Accessible.name: modelData.fullName
                    onClicked: {
                        userPicker.chosenId = modelData.id
                        userPicker.close()
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            PlainLabel {
                                Layout.fillWidth: true
                                text: row.modelData.fullName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "#F4FCFF"
                                font.weight: Font.DemiBold
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: row.modelData.email + "\n" + row.modelData.division + " | " + row.modelData.productGroup
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Qt.rgba(1, 1, 1, 0.6)
                                font.pixelSize: 13
                            }
                        }
                        Icon {
                            visible: row.modelData.chosen
                            name: "check"
                            color: Theme.primary
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.08)
                    }
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "userPickerCancel"
                text: "Avbryt"
                flat: true
                Accessible.name: text
                onClicked: userPicker.close()
            }
        }
    }
}
