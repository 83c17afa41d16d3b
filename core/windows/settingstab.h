#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>

class QAction;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	/** The settings dashboard tab: a grid of buttons, one per plug-in with
	 * settings, and the settings of the plug-in chosen beside its page tree.
	 */
	class SettingsTab : public QWidget
					  , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)

		const ICoreProxy_ptr Proxy_;
		QObject * const Owner_;

		QToolBar * const SettingsBar_;
		QAction * const BackAction_;
		QAction * const ApplyAction_;
		QAction * const CancelAction_;

		QStackedWidget *StackedWidget_;
		QWidget *ListContents_;
		QLabel *SectionName_;
		QTreeWidget *Cats_;
		QWidget *DialogContents_;
		QVBoxLayout *DialogLayout_;

		QList<QToolButton*> Buttons_;
		QHash<QToolButton*, QObject*> ButtonRoots_;
		QHash<Util::BaseSettingsManager*, QObject*> ManagerRoots_;
		QHash<QTreeWidgetItem*, QPair<IHaveSettings*, int>> PageItems_;
		QHash<IHaveSettings*, QList<int>> SearchMatches_;
		QString SearchText_;

		QObject *Shown_ = nullptr;
		XmlSettingsDialog_ptr ShownDialog_;
	public:
		/** The proxy gives the plug-ins; owner is the core's own plug-in.
		 */
		SettingsTab (ICoreProxy_ptr proxy, QObject *owner, QWidget *parent = nullptr);
		~SettingsTab () override;

		TabClassInfo GetTabClassInfo () const override;
		/** The tab class of the dashboard of the given owner, without a tab. */
		static TabClassInfo MakeTabClassInfo (QObject *owner);
		QObject* GetOwnerPlugin () const override;
		void Remove () override;
		QToolBar* GetToolBar () const override;

		/** Builds the groups and buttons; called once.
		 */
		void Initialize ();

		QObject* GetShownPlugin () const;
		/** The names of the plug-ins that have buttons, in grid order.
		 */
		QStringList GetEntries () const;
		/** The page entries of the shown plug-in, as text and whether enabled.
		 */
		QList<QPair<QString, bool>> GetPageEntries () const;
	private:
		void ClearSettingsBar ();
		bool HasSearchBox () const;
		void DetachShown ();
		void AddPageItems (QObject *plugin, bool isSubPlugin);
		QObjectList FindSettableSubPlugins (QObject *host) const;
	public slots:
		void showSettingsFor (QObject *plugin);
		void handleSettingsForObject ();
		void handleSearch (const QString& text);
	private slots:
		void handleCurrentPageChanged (QTreeWidgetItem *current);
		void handleBackRequested ();
		void handleApply ();
		void handleCancel ();
		void handleSettingsCalled ();
		void handleShowPageRequested (Util::BaseSettingsManager *manager);
		void addSearchBox ();
	signals:
		void remove (QWidget *tab);
	};
}
