import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The users area: the editor of one user, for level 2 the guest deactivation card, and the list of
// every user with its search.
ColumnLayout {
    id: area
    property AdminScreenState adminState
    // The page, which asks the questions.
    property var page
    readonly property AdminUsersArea users: adminState.users

    spacing: 16

    AdminSectionCard {
        objectName: "userEditorCard"
        Layout.fillWidth: true
        title: "Brukere"

        AdminTextField {
            label: "Navn"
            fieldName: "userNameField"
            text: area.users.name
            onEdited: text => area.users.name = text
        }
        AdminTextField {
            label: "E-post"
            fieldName: "userEmailField"
            text: area.users.email
            onEdited: text => area.users.email = text
        }
        AdminTextField {
            label: "Nytt passord"
            fieldName: "userPasswordField"
            text: area.users.password
            echoMode: area.users.showPassword ? TextInput.Normal : TextInput.Password
            onEdited: text => area.users.password = text
            suffix: ToolButton {
                objectName: "showPasswordButton"
                readonly property string tip: area.users.showPassword ? "Skjul passord" : "Vis passord"
                ToolTip.text: area.users.showPassword ? "Skjul passord" : "Vis passord"
                ToolTip.visible: hovered
                Accessible.name: tip
                onClicked: area.users.showPassword = !area.users.showPassword
                contentItem: Icon {
                    name: area.users.showPassword ? "visibility_off" : "visibility"
                    size: 22
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
            }
        }
        AdminDropdown {
            label: "BU Code"
            boxName: "buCodeDropdown"
            options: area.users.buCodes
            value: area.users.buCode
            onChosen: option => area.users.chooseBuCode(option)
        }
        Rectangle {
            objectName: "productGroupBox"
            Layout.fillWidth: true
            implicitHeight: groupColumn.implicitHeight + 24
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)
            ColumnLayout {
                id: groupColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                PlainLabel {
                    text: "Product Group"
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 13
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Accessible.role: Accessible.List
                    Repeater {
                        model: area.users.availableProductGroups
                        delegate: AdminFilterChip {
                            required property string modelData
                            objectName: "productGroupChip_" + modelData
                            selected: area.users.selectedProductGroups.indexOf(modelData) >= 0
                            text: modelData
                            onSelectionAsked: on => area.users.setProductGroupSelected(modelData, on)
                        }
                    }
                }
            }
        }
        AdminDropdown {
            visible: area.adminState.canAssignAdminLevels
            label: "Adminnivå"
            boxName: "adminLevelDropdown"
            options: [0, 1, 2, 3]
            optionLabels: area.users.adminLevelChoices
            value: area.users.adminLevel
            onChosen: option => area.users.chooseAdminLevel(option)
        }
        PlainLabel {
            Layout.fillWidth: true
            text: "Velg en eksisterende bruker eller opprett en ny."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Button {
                objectName: "newUserButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Ny bruker"
                highlighted: true
                enabled: area.adminState.canManageUsers
                Accessible.name: text
                onClicked: area.users.newUser()
            }
            BusyButton {
                objectName: "saveUserButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Lagre endringer"
                busyLabel: "Lagrer..."
                busy: area.users.savingUser
                flat: true
                enabled: area.adminState.canManageUsers && !area.users.savingUser
                background: Rectangle {
                    implicitHeight: 40
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.primary
                    opacity: parent.enabled ? 1 : 0.4
                }
                onClicked: area.users.save()
            }
            Button {
                objectName: "deleteUserButton"
                visible: area.users.hasSelectedUser
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Slett bruker"
                flat: true
                enabled: area.adminState.canManageUsers && !area.users.savingUser
                Material.foreground: "#FF8A80"
                Accessible.name: text
                background: Rectangle {
                    implicitHeight: 40
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: "#E57373"
                    opacity: parent.enabled ? 1 : 0.4
                }
                onClicked: {
                    if (area.users.prepareDelete())
                        area.page.ask({ title: "Slett bruker", message: area.users.deleteQuestion,
                                        confirmText: "Slett", fill: "#C62828" },
                                      () => area.users.deleteSelected())
                }
            }
        }
    }

    AdminGuestDeactivationCard {
        visible: area.adminState.canAssignAdminLevels
        Layout.fillWidth: true
        guests: area.adminState.guests
        page: area.page
    }

    AdminSectionCard {
        objectName: "userListCard"
        Layout.fillWidth: true
        title: "Eksisterende brukere"

        AdminTextField {
            label: "Søk bruker"
            fieldName: "userSearchField"
            prefixIcon: "search"
            text: area.users.searchText
            onEdited: text => area.users.searchText = text
        }
        ColumnLayout {
            objectName: "userList"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Eksisterende brukere"
            Repeater {
                model: KeyedListModel { rows: area.users.filteredUsers }
                delegate: AdminUserCard {
                    required property var modelData
                    Layout.fillWidth: true
                    user: modelData
                    selected: modelData.id === area.users.selectedUserId
                    onClicked: area.users.selectUser(modelData.id)
                }
            }
        }
    }
}
