import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "CoursesScreen"
    expects: ""
    title: "/courses"
}
