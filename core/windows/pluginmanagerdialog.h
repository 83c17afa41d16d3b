#pragma once

#include <QWidget>
#include <interfaces/core/icoreproxy.h>

class QAbstractItemModel;
class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class QTreeView;

namespace Velnor
{
	/** The plug-in list page of the core settings: the plug-in list model behind a
	 * filter, with a Configure button for every loaded plug-in with settings.
	 *
	 * The model stores every change at once, so accept and reject have nothing to do.
	 */
	class PluginManagerDialog : public QWidget
	{
		Q_OBJECT

		QSortFilterProxyModel *FilterProxy_;
		QLineEdit *FilterLine_;
		QTreeView *PluginsTree_;
		QObject * const SettingsOpener_;
	public:
		/** The Configure buttons call the slot handleSettingsForObject () of
		 * settingsOpener, which reads the button's "SettableObject".
		 */
		PluginManagerDialog (QAbstractItemModel *model, const ICoreProxy_ptr& proxy,
				QObject *settingsOpener, QWidget *parent = nullptr);

		/** The button that opens the settings of the plug-in in that row of the
		 * shown list, or null.
		 */
		QWidget* GetConfigureButton (int row) const;
	private:
		void OpenConfigureButtons (int first, int last);
	public slots:
		void readjustColumns ();
		void accept ();
		void reject ();
	};
}
