/*
 * Declares hooks as signals and adds no code of its own; construction is inherited from the base
 * class. Chats, entries and messages travel as plain QObject pointers, so receivers need none of
 * the fake types.
 */
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <interfaces/core/ihookproxy.h>
#include <util/xpc/basehookinterconnector.h>

/* Only a pointer is passed, so a forward declaration avoids the web view's header. */
class QWebView;

namespace Velnor::TestSupport
{
	/** The hooks of the instant-messenger host, relayed to the sub-plug-ins'
	 * slots of the same signature. The host emits them on this object.
	 */
	class FakeImHookRelay : public Util::BaseHookInterconnector
	{
		Q_OBJECT
	public:
		using Util::BaseHookInterconnector::BaseHookInterconnector;
	signals:
		void hookEntryActionsRequested (Velnor::IHookProxy_ptr proxy, QObject *entry);
		void hookEntryActionAreasRequested (Velnor::IHookProxy_ptr proxy, QObject *action, QObject *entry);
		void hookEntryActionsRemoved (Velnor::IHookProxy_ptr proxy, QObject *entry);
		void hookMessageCreated (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *message);
		void hookGotMessage (Velnor::IHookProxy_ptr proxy, QObject *message);
		/* The list is a non-const reference, so a directly connected slot can add icons to the
		   emitter's own list. */
		void hookCollectContactIcons (Velnor::IHookProxy_ptr proxy, QObject *entry, QList<QIcon>& icons);
		void hookChatTabCreated (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *entry, QWebView *view);
		void hookMessageSendRequested (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *entry,
				int type, QString variant);
	};
}
