#pragma once

#include <QUrl>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "ihistorystore.h"

class QObject;

namespace Velnor::Mirvast
{
	/** The browser's proxy, handed to each extension that has the slot
	 * initPlugin (QObject*) before any hook.
	 *
	 * The browser emits its hooks through the hook relay to the extensions'
	 * slots of the same signature (the first parameter spelled
	 * Velnor::IHookProxy_ptr):
	 * - hookBrowserWidgetInitialized (Velnor::IHookProxy_ptr, QWebView *view,
	 *   QObject *browserWidget): once for each new browser widget, after it
	 *   is built; the widget implements IBrowserWidget;
	 * - hookWebViewContextMenu (Velnor::IHookProxy_ptr, QWebView *view,
	 *   QContextMenuEvent *event, const QWebHitTestResult& hitTest,
	 *   QMenu *menu, WebViewCtxMenuStage stage): at each stage of building
	 *   the view's context menu.
	 */
	class IProxyObject
	{
	public:
		virtual ~IProxyObject () {}

		/** Opens a new browser tab with the address; returns its browser
		 * widget.
		 */
		virtual QObject* OpenTab (const QUrl& url) = 0;

		/** The browser's history. Safe to call from a worker thread. */
		virtual IHistoryStore_ptr HistoryStore () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Mirvast::IProxyObject, VELNOR_IID_MIRVAST_IPROXYOBJECT)
