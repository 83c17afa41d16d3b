/*
 * Declares the browser's hooks as signals, which the host emits for a new tab and for the stages
 * of a context menu.
 */
#pragma once

#include <interfaces/core/ihookproxy.h>
#include <interfaces/mirvast/webviewctxmenustage.h>
#include <util/xpc/basehookinterconnector.h>

class QContextMenuEvent;
class QMenu;
class QWebHitTestResult;
class QWebView;

namespace Velnor::TestSupport
{
	/** The browser's hooks, relayed to the extensions' slots of the same signature.
	 */
	class FakeMirvastHookRelay : public Util::BaseHookInterconnector
	{
		Q_OBJECT
	public:
		using Util::BaseHookInterconnector::BaseHookInterconnector;
	signals:
		/* The moc tool records parameter types as they are written, so the Velnor:: prefix is part
		   of the signature a slot is matched against. */
		void hookBrowserWidgetInitialized (Velnor::IHookProxy_ptr proxy, QWebView *view, QObject *browserWidget);
		void hookWebViewContextMenu (Velnor::IHookProxy_ptr proxy, QWebView *view,
				QContextMenuEvent *event, const QWebHitTestResult& hitTestResult,
				QMenu *menu, Velnor::Mirvast::WebViewCtxMenuStage menuBuildStage);
	};
}
