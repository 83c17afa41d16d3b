#pragma once

#include <functional>
#include <memory>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/ipluginready.h>

class QAbstractItemModel;
class QStandardItemModel;
class QTabWidget;

namespace Velnor
{
	namespace Util
	{
		class ShortcutManager;
	}

	class CorePlugin2Manager;
	class ShortcutManager;
	class SettingsTab;
	class IShortcutProxy;

	/** What the core settings page needs of the icon and colour theme
	 * engines and the tags manager beyond their interfaces. Unset hooks leave
	 * their parts out.
	 */
	struct CoreThemeHooks
	{
		std::function<QStringList ()> ListIconSets_;
		std::function<void (const QList<QTabWidget*>&)> UpdateTabIcons_;
		std::function<QAbstractItemModel* ()> GetColorThemesModel_;
		std::function<void (const QString&)> SetColorTheme_;
		std::function<QWidget* ()> MakeTagsViewer_;
	};

	/** The core as a plug-in of its own: the first plug-in of the order, the
	 * owner of the core settings page, the settings dashboard, the shortcut
	 * page and the core's own shortcuts, and the host of the core's
	 * sub-plug-ins, which it hands to the hook relay.
	 */
	class CoreInstanceObject : public QObject
							 , public IInfo
							 , public IHaveSettings
							 , public IHaveTabs
							 , public IHaveShortcuts
							 , public IPluginReady
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings Velnor::IHaveTabs Velnor::IHaveShortcuts Velnor::IPluginReady)

		const ICoreProxy_ptr Proxy_;
		// Its document is loaded at once (the defaults of the core settings); its pages are
		// built when it is first asked for.
		std::shared_ptr<Util::XmlSettingsDialog> SettingsDialog_;
		// The choice lists of the page, made by Init and SecondInit, given to the page when it
		// is built.
		QList<QPair<QString, QPointer<QAbstractItemModel>>> DataSources_;
		bool InitDone_ = false;
		QList<TabClassInfo> TabClasses_;
		// The page and the tab end up in widgets that delete them. The tab is made when it
		// is first asked for: most starts never open it.
		mutable QPointer<SettingsTab> SettingsTab_;
		bool SecondInitDone_ = false;
		CorePlugin2Manager *Plugin2Manager_;
		QPointer<ShortcutManager> ShortcutManager_;
		Util::ShortcutManager *CoreShortcuts_;

		CoreThemeHooks ThemeHooks_;
		QString TranslationsDir_;
		QStringList IconsetDirs_;
	public:
		/** Without a proxy it makes a core proxy of its own.
		 */
		explicit CoreInstanceObject (ICoreProxy_ptr proxy = {}, QObject *parent = nullptr);
		~CoreInstanceObject () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		QMap<QString, ActionInfo> GetActionInfo () const override;
		void SetShortcut (const QString& id, const QKeySequences_t& sequences) override;

		QSet<QByteArray> GetExpectedPluginClasses () const override;
		void AddPlugin (QObject *plugin) override;

		/** Set before Init.
		 */
		void SetThemeHooks (const CoreThemeHooks& hooks);

		/** Where Init looks for translations and plug-in icon sets: the
		 * directories beside the program unless set before Init.
		 */
		void SetDataDirectories (const QString& translations, const QStringList& iconsets);

		CorePlugin2Manager* GetCorePlugin2Manager () const;
		SettingsTab* GetSettingsTab () const;
		IShortcutProxy* GetShortcutProxy () const;
		ShortcutManager* GetShortcutManager () const;
		Util::ShortcutManager* GetCoreShortcutManager () const;

		/** Fills the choices of "DefaultNewTab" from the tab classes of the plug-ins.
		 */
		void BuildNewTabModel ();
	private:
		void RegisterCoreActions ();
		void AddDataSource (const QString& property, QAbstractItemModel *model);
		void BuildSettingsPages () const;
		void FillSettingsPages ();
	public slots:
		void handleSettingsButton (const QString& name);
		/** Opens the settings of the plug-in of the sender's "SettableObject" property. */
		void handleSettingsForObject ();
		void updateIconSet ();
		void updateColorTheme ();
	signals:
		void addNewTab (const QString& name, QWidget *tab);
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void statusBarChanged (QWidget *tab, const QString& text);
		void raiseTab (QWidget *tab);

		void gotEntity (const Velnor::Entity& entity) override;

		/** A push button of the core settings page was clicked. */
		void settingsButtonClicked (const QString& name);
	};
}
