import QtQuick 2.5
import org.VN.Lumbrick 1.0

// A drop target: dropped images and texts go to a data filter. A drag that
// hovers longer than the hover time-out makes the drop offer a menu of filters.
Rectangle {
    id: rootRect

    property bool dragInside: false
    property bool wantsMenu: false

    implicitWidth: 200
    implicitHeight: 120
    width: implicitWidth
    height: implicitHeight

    radius: 6
    color: dragInside ? "#d8ecff" : "#f4f4f4"
    border.width: 2
    border.color: dragInside ? "#3a87d8" : "#b0b0b0"

    Text {
        id: hint
        objectName: "hintText"
        anchors.fill: parent
        anchors.margins: 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: "#404040"
        text: !rootRect.dragInside ?
                qsTr ("Drop an image or a text here") :
                (rootRect.wantsMenu ? qsTr ("Release to choose a filter") : qsTr ("Release to send it on"))
    }

    Timer {
        id: hoverTimer
        objectName: "hoverTimer"
        interval: Lumbrick_Proxy.hoverTimeout
        repeat: false
        onTriggered: rootRect.wantsMenu = true
    }

    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: parent

        onDragEntered: {
            rootRect.dragInside = true
            rootRect.wantsMenu = false
            if (Lumbrick_Proxy.hoverTimeout > 0)
                hoverTimer.restart()
        }

        onDragLeft: {
            hoverTimer.stop()
            rootRect.dragInside = false
            rootRect.wantsMenu = false
        }

        onDataDropped: {
            hoverTimer.stop()
            var menu = rootRect.wantsMenu
            rootRect.dragInside = false
            rootRect.wantsMenu = false
            Lumbrick_Proxy.handle(data, menu)
        }
    }
}
