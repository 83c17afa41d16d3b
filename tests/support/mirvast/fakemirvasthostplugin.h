#pragma once

#include <QPointer>
#include <QUrl>
#include <tests/support/core/fakehostplugin.h>

class QMenu;
class QWebView;

namespace Velnor::TestSupport
{
	class FakeHistoryStore;
	class FakeMirvastHookRelay;
	class FakeMirvastProxy;

	/** The root of a fake web-browser host: it takes the browser's extensions
	 * (plug-in class "org.Velnor.Mirvast.Plugins/1.0"), hands each one that
	 * has the slot initPlugin (QObject*) the proxy and relays the browser's
	 * hooks to them.
	 *
	 * Tabs are top-level widgets, shown, owned by the host until closed.
	 * The invokable members let a test that sees the host only through the
	 * plug-in manager drive it by name.
	 */
	class FakeMirvastHostPlugin : public FakeHostPlugin
	{
		Q_OBJECT

		FakeMirvastHookRelay *Relay_;
		FakeMirvastProxy *Proxy_;
		bool GivesProxy_ = true;
		QList<QPointer<QWidget>> Tabs_;
	public:
		/** What a new tab's widget offers. */
		enum class TabKind
		{
			/** An address line through IBrowserWidget. */
			WithAddressLine,
			/** No IBrowserWidget. */
			Bare
		};

		explicit FakeMirvastHostPlugin (const QByteArray& id, QObject *parent = nullptr);
		~FakeMirvastHostPlugin () override;

		FakeMirvastProxy* GetProxy () const;
		FakeMirvastHookRelay* GetRelay () const;
		std::shared_ptr<FakeHistoryStore> GetHistory () const;

		/** Whether extensions added from now on get the proxy (they do by default). */
		void SetGivesProxy (bool gives);

		void AddPlugin (QObject *plugin) override;

		/** Builds a tab, runs hookBrowserWidgetInitialized for it and then,
		 * if the address is not empty, loads it.
		 */
		QWidget* OpenTab (const QUrl& url = {}, TabKind kind = TabKind::WithAddressLine);
		static QWebView* GetView (QWidget *tab);

		/** Builds the view's context menu, running hookWebViewContextMenu at
		 * every stage; the caller owns the menu.
		 */
		QMenu* BuildContextMenu (QWebView *view);

		Q_INVOKABLE int OpenTabAt (const QString& url);
		Q_INVOKABLE int TabCount () const;
		Q_INVOKABLE void CloseTab (int index);
		/** The texts of the tab's context menu, one per action. */
		Q_INVOKABLE QStringList ContextMenuTexts (int index);
		/** The tab's page as HTML. */
		Q_INVOKABLE QString PageHtml (int index) const;
		/** A visit of the address, daysAgo days ago. */
		Q_INVOKABLE void AddVisit (const QString& url, const QString& title, int daysAgo);
	};
}
