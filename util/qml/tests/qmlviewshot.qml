import QtQuick 2.8
import org.VN.common 1.0

Rectangle {
    gradient: Gradient {
        GradientStop { position: 0; color: "#20304a" }
        GradientStop { position: 1; color: "#101018" }
    }

    Text {
        id: title
        x: 16; y: 12
        color: "white"
        font.pointSize: 14
        text: "Scene graph: " + GraphicsInfo.api + " (software = " + GraphicsInfo.Software + ")"
    }

    ListView {
        id: list
        x: 16; y: 48; width: 220; height: parent.height - 64
        model: [ "Alpha", "Beta", "Gamma", "Delta", "Epsilon" ]
        spacing: 4
        delegate: Rectangle {
            width: list.width; height: 36; radius: 6
            color: index % 2 ? "#3a6ea5" : "#5a8ec5"
            Text { anchors.centerIn: parent; color: "white"; text: modelData }
        }
    }

    Plot {
        x: 252; y: 48; width: parent.width - 268; height: parent.height - 64
        points: [ Qt.point (0, 1), Qt.point (1, 3), Qt.point (2, 2), Qt.point (3, 5), Qt.point (4, 4), Qt.point (5, 7) ]
        minXValue: 0; maxXValue: 5; minYValue: 0; maxYValue: 8
        color: "orange"
        background: "#202020"
        textColor: "white"
        gridLinesColor: "#606060"
        yGridEnabled: true
        leftAxisEnabled: true
        bottomAxisEnabled: true
        plotTitle: "Plot item"
    }
}
