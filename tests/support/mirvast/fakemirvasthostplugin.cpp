/*
 * Plays the browser: it opens tabs as top-level widgets, keeps guarded pointers to them and emits
 * hooks on the relay for the added extensions. The proxy is given a callback into OpenTab, so tabs
 * asked for through it take the same path as a test's own. Tabs are addressed by their position in
 * the list, which closing does not shift.
 */
#include "fakemirvasthostplugin.h"
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebView>
#include <interfaces/interfaceids.h>
#include <util/xpc/defaulthookproxy.h>
#include "fakebrowserwidget.h"
#include "fakehistorystore.h"
#include "fakemirvasthookrelay.h"
#include "fakemirvastproxy.h"

namespace Velnor::TestSupport
{
	FakeMirvastHostPlugin::FakeMirvastHostPlugin (const QByteArray& id, QObject *parent)
	: FakeHostPlugin { id, {}, {}, parent }
	, Relay_ { new FakeMirvastHookRelay { this } }
	, Proxy_ { new FakeMirvastProxy { [this] (const QUrl& url) { return OpenTab (url); }, this } }
	{
		Expects_ = { VELNOR_PLUGINCLASS_MIRVAST };
	}

	FakeMirvastHostPlugin::~FakeMirvastHostPlugin ()
	{
		// A tab already deleted elsewhere has turned into a null QPointer, and deleting null does
		// nothing.
		for (const auto& tab : Tabs_)
			delete tab;
	}

	FakeMirvastProxy* FakeMirvastHostPlugin::GetProxy () const
	{
		return Proxy_;
	}

	FakeMirvastHookRelay* FakeMirvastHostPlugin::GetRelay () const
	{
		return Relay_;
	}

	std::shared_ptr<FakeHistoryStore> FakeMirvastHostPlugin::GetHistory () const
	{
		return Proxy_->GetHistory ();
	}

	void FakeMirvastHostPlugin::SetGivesProxy (bool gives)
	{
		GivesProxy_ = gives;
	}

	void FakeMirvastHostPlugin::AddPlugin (QObject *plugin)
	{
		FakeHostPlugin::AddPlugin (plugin);
		// The relay gets the plug-in before initPlugin runs, so the order matters for hooks set
		// off from within initPlugin.
		Relay_->AddPlugin (plugin);
		// The slot is looked up by its normalized signature first, so a plug-in without it is
		// skipped quietly.
		if (GivesProxy_ && plugin->metaObject ()->indexOfMethod ("initPlugin(QObject*)") != -1)
			QMetaObject::invokeMethod (plugin, "initPlugin", Qt::DirectConnection,
					Q_ARG (QObject*, Proxy_));
	}

	QWidget* FakeMirvastHostPlugin::OpenTab (const QUrl& url, TabKind kind)
	{
		QWidget *tab = nullptr;
		QWebView *view = nullptr;
		switch (kind)
		{
		case TabKind::WithAddressLine:
		{
			const auto widget = new FakeBrowserWidget;
			// A new tab's address line holds its address, or "about:blank".
			widget->UrlEdit ()->setText (url.isEmpty () ? QString { "about:blank" } : url.toString ());
			tab = widget;
			view = widget->GetView ();
			break;
		}
		case TabKind::Bare:
		{
			const auto widget = new FakeBareBrowserWidget;
			tab = widget;
			view = widget->GetView ();
			break;
		}
		}
		tab->resize (1024, 640);
		tab->show ();
		// Listed before the hook is emitted, so a slot that asks for TabCount already finds the
		// new tab counted.
		Tabs_ << tab;

		// The hook comes before the load, so an extension can connect to the view in time for the
		// signals of its first page.
		emit Relay_->hookBrowserWidgetInitialized (std::make_shared<Util::DefaultHookProxy> (), view, tab);

		if (!url.isEmpty ())
			view->load (url);
		return tab;
	}

	QWebView* FakeMirvastHostPlugin::GetView (QWidget *tab)
	{
		return tab ? tab->findChild<QWebView*> () : nullptr;
	}

	QMenu* FakeMirvastHostPlugin::BuildContextMenu (QWebView *view)
	{
		const auto menu = new QMenu;
		// The event lives on the stack and the menu is not shown here, so slots may use the event
		// only during the emit.
		QContextMenuEvent event { QContextMenuEvent::Mouse, { 10, 10 } };
		const auto& hitTest = view->page ()->mainFrame ()->hitTestContent ({ 10, 10 });
		// The loop counts through the enum's values from WVSStart to WVSAfterFinish, both
		// included. Each stage adds its marker action before its hook, so actions an extension
		// appends follow the marker of their stage.
		for (int stage = Mirvast::WVSStart; stage <= Mirvast::WVSAfterFinish; ++stage)
		{
			menu->addAction ("Stage " + QString::number (stage));
			emit Relay_->hookWebViewContextMenu (std::make_shared<Util::DefaultHookProxy> (),
					view, &event, hitTest, menu, static_cast<Mirvast::WebViewCtxMenuStage> (stage));
		}
		return menu;
	}

	int FakeMirvastHostPlugin::OpenTabAt (const QString& url)
	{
		OpenTab (QUrl { url });
		return Tabs_.size () - 1;
	}

	int FakeMirvastHostPlugin::TabCount () const
	{
		return Tabs_.size ();
	}

	void FakeMirvastHostPlugin::CloseTab (int index)
	{
		// An index out of range yields a null pointer and nothing happens. The entry itself stays
		// as null: after closing tab 0 of two, the other is still tab 1.
		delete Tabs_.value (index);
	}

	QStringList FakeMirvastHostPlugin::ContextMenuTexts (int index)
	{
		const auto view = GetView (Tabs_.value (index));
		if (!view)
			return {};
		// The caller owns the built menu; the texts are copied out before it is deleted on return.
		std::unique_ptr<QMenu> menu { BuildContextMenu (view) };
		QStringList texts;
		for (const auto action : menu->actions ())
			texts << action->text ();
		return texts;
	}

	QString FakeMirvastHostPlugin::PageHtml (int index) const
	{
		const auto view = GetView (Tabs_.value (index));
		return view ? view->page ()->mainFrame ()->toHtml () : QString {};
	}

	void FakeMirvastHostPlugin::AddVisit (const QString& url, const QString& title, int daysAgo)
	{
		GetHistory ()->Add (url, title, QDateTime::currentDateTime ().addDays (-daysAgo));
	}
}
