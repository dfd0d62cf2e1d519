import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The tab "Kurs": upload a course file for a chosen user and open, rename and delete that user's
// courses. Made anew each time its area is shown.
ColumnLayout {
    id: tab
    objectName: "CoursesAdminTab"
    spacing: 12

    CoursesAdminTabState {
        id: tabState
        objectName: "coursesAdminState"
    }

    function selectUser() {
        if (!tabState.hasUsers)
            return
        const dialog = pickerComponent.createObject(tab, { tabState: tabState })
        dialog.open()
    }
    Component {
        id: pickerComponent
        AdminUserPickerDialog {
            onClosed: destroy()
        }
    }
    function editCourse(courseId) {
        const dialog = renameComponent.createObject(tab, { courseId: courseId, startName: tabState.courseNameOf(courseId) })
        dialog.open()
    }
    Component {
        id: renameComponent
        AdminCourseRenameDialog {
            onRenamed: (courseId, name) => tabState.renameCourse(courseId, name)
            onClosed: destroy()
        }
    }

    property var pendingDeleteId: null
    ConfirmDialog {
        id: deleteQuestion
        objectName: "courseDeleteQuestion"
        title: "Slett kurs"
        confirmText: "Slett"
        destructive: false
        confirmFill: Theme.primary
        onAnswered: confirmed => {
            const id = tab.pendingDeleteId
            tab.pendingDeleteId = null
            if (confirmed && id !== null)
                tabState.deleteCourse(id)
        }
    }

    BusyIndicator {
        objectName: "coursesUsersSpinner"
        visible: tabState.loadingUsers
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    ColumnLayout {
        visible: !tabState.loadingUsers
        Layout.fillWidth: true
        spacing: 12

        PlainLabel {
            Layout.fillWidth: true
            text: "Velg bruker, legg inn kursnavn og last opp vedlegg. Kursene vises deretter under fanen Kurs for den aktuelle brukeren."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        AdminTextField {
            label: "Bruker"
            fieldName: "courseUserField"
            readOnly: true
            text: tabState.selectedUserText
            onTapped: tab.selectUser()
            suffix: ToolButton {
                objectName: "courseUserSearch"
                ToolTip.text: "Søk bruker" // fixed text
                ToolTip.visible: hovered
                Accessible.name: "Søk bruker"
                onClicked: tab.selectUser()
                contentItem: Icon { name: "search"; size: 20; color: "#E3EDF4" }
            }
        }
        AdminTextField {
            label: "Kursnavn"
            fieldName: "courseNameField"
            text: tabState.courseName
            onEdited: value => tabState.courseName = value
        }
        AdminTextField {
            label: "Vedlegg"
            fieldName: "courseAttachmentField"
            readOnly: true
            text: tabState.attachmentPath
            onTapped: tabState.pickAttachment()
            suffix: ToolButton {
                objectName: "courseAttachmentPick"
                ToolTip.text: "Velg vedlegg" // fixed text
                ToolTip.visible: hovered
                Accessible.name: "Velg vedlegg"
                onClicked: tabState.pickAttachment()
                contentItem: Icon { name: "attach_file"; size: 20; color: "#E3EDF4" }
            }
        }
        AdminOutlinedButton {
            id: uploadButton
            objectName: "uploadCourse"
            Layout.fillWidth: true
            implicitHeight: 54
            text: tabState.uploading ? "Laster opp..." : "Last opp kurs"
            iconName: "upload"
            filled: true
            busy: tabState.uploading
            enabled: !tabState.uploading
            onClicked: tabState.upload()
            // The wide button keeps its icon and text together in the middle.
            contentItem: Item {
                implicitHeight: uploadRow.implicitHeight
                Row {
                    id: uploadRow
                    anchors.centerIn: parent
                    spacing: 8
                    BusyIndicator {
                        visible: uploadButton.busy
                        running: visible
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        visible: !uploadButton.busy
                        name: "upload"
                        size: 20
                        color: "#0B1A12"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainLabel {
                        text: uploadButton.text
                        textFormat: Text.PlainText
                        color: "#0B1A12"
                        font.weight: Font.DemiBold
                        font.pixelSize: 15
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        PlainLabel {
            objectName: "coursesError"
            visible: tabState.errorText !== ""
            Layout.fillWidth: true
            text: tabState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F29A9A"
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: "Opplastede kurs"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 22
            font.weight: Font.ExtraBold
        }
        BusyIndicator {
            objectName: "coursesSpinner"
            visible: tabState.loadingCourses
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            objectName: "noCourses"
            visible: !tabState.loadingCourses && tabState.courses.length === 0
            Layout.fillWidth: true
            text: "Ingen kurs lastet opp for valgt bruker ennå."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.72)
        }
        ColumnLayout {
            objectName: "adminCourseList"
            visible: !tabState.loadingCourses
            Layout.fillWidth: true
            spacing: 12
            Accessible.role: Accessible.List
            Accessible.name: "Opplastede kurs"
            Repeater {
                model: KeyedListModel { rows: tabState.courses }
                delegate: AdminCourseCard {
                    required property var modelData
                    required property int index
                    objectName: "adminCourse_" + index
                    course: modelData
                    onOpenClicked: tabState.openCourse(modelData.id)
                    onEditClicked: tab.editCourse(modelData.id)
                    onDeleteClicked: {
                        tab.pendingDeleteId = modelData.id
                        deleteQuestion.message = tabState.deleteQuestion(modelData.id)
                        deleteQuestion.open()
                    }
                }
            }
        }
    }
}
