#pragma once

#include <QObject>

namespace Velnor
{
	class MainWindow;

	/** The proxy through which plug-ins reach one main window. */
	class MWProxy : public QObject
	{
		Q_OBJECT

		MainWindow * const Window_;
	public:
		explicit MWProxy (MainWindow *window, QObject *parent = nullptr);

		MainWindow* GetMainWindow () const;
	};
}
