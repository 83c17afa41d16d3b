/*
 * Sets two process-wide switches: the attribute covers widgets, the backend covers Qt Quick scene
 * graphs.
 */
#include "rastergraphics.h"
#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace Velnor::Util
{
	void UseRasterGraphics ()
	{
		QApplication::setAttribute (Qt::AA_ForceRasterWidgets, true);
		QQuickWindow::setSceneGraphBackend (QSGRendererInterface::Software);
	}
}
