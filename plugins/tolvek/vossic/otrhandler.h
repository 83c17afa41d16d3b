#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <QDir>
#include <QFutureWatcher>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/tolvek/imessage.h>
extern "C"
{
#include <libotr/proto.h>
#include <libotr/message.h>
#include <libotr/privkey.h>
}
#include "smpmethod.h"

class QAction;
class QMenu;
class QTimer;

namespace Velnor::Tolvek
{
	class IAccount;
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Vossic
{
	class Authenticator;

	/** One entry's OTR controls; the record owns them. */
	struct EntryActions
	{
		std::shared_ptr<QMenu> CtxMenu_;
		std::shared_ptr<QMenu> ButtonMenu_;
		std::shared_ptr<QAction> ToggleOtr_;
		std::shared_ptr<QAction> ToggleOtrCtx_;
		std::shared_ptr<QAction> Auth_;
	};

	QString GetVisibleName (ICLEntry *entry);
	/** The icon the key and fingerprint lists show for the account. */
	QIcon GetAccountIcon (IAccount *account);
	std::shared_ptr<QAction> CreateToggleAction (QObject *entry, QObject *parent);

	/** The OTR engine: the libotr user state and its files, libotr's
	 * application operations, the message hooks, key generation and the
	 * contacts' identity checks.
	 *
	 * libotr is entered only from the event loop, never from inside one of
	 * its own callbacks: callbacks that need the user (a key question, an SMP
	 * prompt) are queued and run after the libotr call returned.
	 */
	class OtrHandler : public QObject
	{
		Q_OBJECT

		ICoreProxy_ptr CoreProxy_;
		IProxyObject * const HostProxy_;
		const QDir OtrDir_;
		OtrlUserState UserState_;
		OtrlMessageAppOps Ops_ {};
		QTimer * const PollTimer_;

		QHash<QObject*, EntryActions> Entry2Actions_;
		QHash<QObject*, QString> Msg2OrigText_;
		QSet<QObject*> InjectedMsgs_;

		bool IsGenerating_ = false;
		/** The running key calculation and libotr's pending key. */
		QFutureWatcher<gcry_error_t> *Generation_ = nullptr;
		void *PendingKey_ = nullptr;
		QHash<ICLEntry*, Authenticator*> Auths_;

		struct KeyRequest
		{
			QByteArray Account_;
			QByteArray Protocol_;
		};
		QList<KeyRequest> KeyRequests_;
		/** The contact of the message libotr is working on, for create_privkey. */
		QString CurrentPeer_;
		bool AskingForKey_ = false;
		bool KeyRequestsScheduled_ = false;
		/** Who gets a query once the account's key exists: account → entry IDs. */
		QHash<QByteArray, QStringList> QueryAfterKey_;

		int LibotrDepth_ = 0;
		int MaxLibotrDepth_ = 0;
		/** Files of the OTR directory that were refused at start and are never replaced. */
		QSet<QString> RefusedFiles_;
	public:
		/** dir is the OTR data directory below the user's data directory. */
		OtrHandler (ICoreProxy_ptr proxy, IProxyObject *hostProxy, const QString& dir = "tolvek/otr/");
		~OtrHandler () override;

		OtrlUserState GetUserState () const;

		void HandleMessageCreated (const IHookProxy_ptr& proxy, IMessage *msg);
		void HandleGotMessage (const IHookProxy_ptr& proxy, QObject *message);

		void HandleEntryActionsRequested (const IHookProxy_ptr& proxy, QObject *entry);
		void HandleEntryActionAreasRequested (const IHookProxy_ptr& proxy, QObject *action);
		void HandleEntryActionsRemoved (QObject *entry);
		void CreateActions (QObject *entry);

		QString GetAccountName (const QString& accountId);
		QString GetVisibleEntryName (const QString& accountId, const QString& entryId);

		void InjectMsg (const QString& accountId, const QString& entryId, const QString& body,
				bool hidden, IMessage::Direction dir, IMessage::Type type);
		void InjectMsg (ICLEntry *entry, const QString& body,
				bool hidden, IMessage::Direction dir, IMessage::Type type);

		void ToggleOtr (ICLEntry *entry, bool enable);

		/** Asks (when confirm is set) and starts generating the account's key;
		 * returns false when no generation was started.
		 */
		bool CreatePrivkey (const char *accountname, const char *protocol, bool confirm);
		/** libotr's create_privkey: only recorded, handled on the event loop. */
		void RequestPrivkey (const char *accountname, const char *protocol);

		Authenticator* CreateAuthForEntry (ICLEntry *entry);
		void HandleSmpEvent (OtrlSMPEvent event, ConnContext *context,
				unsigned short progress, const QString& question);

		void NotifyGoneSecure (ConnContext *context);
		void NotifyNewFingerprint (const char *accountname, const char *username, unsigned char fingerprint [20]);
		void SetPollInterval (unsigned int seconds);
		/** libotr's create_instag: a new tag for the account, saved with the others. */
		void CreateInstag (const char *accountname, const char *protocol);
		int IsLoggedIn (const QString& accountId, const QString& entryId);

		/** For tests: what the handler still remembers, and the deepest nesting
		 * of libotr calls seen.
		 */
		bool IsOtrEnabled (QObject *entry) const;
		int RememberedObjects () const;
		int GetMaxLibotrDepth () const;
		int GetLibotrDepth () const;
		bool IsGenerating () const;
		QTimer* GetPollTimer () const;
		const OtrlMessageAppOps& GetOps () const;
		Authenticator* GetAuthenticator (ICLEntry *entry) const;
	public slots:
		void writeFingerprints ();
		void writeKeys ();
		void generateKeys (const QString& account, const QString& protocol);
		void handleOtrAction ();
		void handleAuthRequested ();
		void startAuth (Velnor::Tolvek::ICLEntry *entry, SmpMethod method,
				const QString& question, const QString& answer);
		void pollOTR ();
	signals:
		void privKeysChanged ();
		/** A key generation ended (with or without a key). */
		void keyGenerationFinished ();
	private:
		QString GetOTRFilename (const QString& name) const;
		/** Hands the file of the OTR directory to read, unless it is missing or refused. */
		void ReadOtrFile (const QString& name, const std::function<void (std::FILE*)>& read);
		void ReadKeys ();
		/** Keeps the key file libotr could not read from being replaced this run, and tells the user. */
		void RefuseUnreadableKeys (gcry_error_t err);
		/** Runs save with the path of the file of the OTR directory; a failure (an exception
		 * of save, or a file refused at start) is warned of, with what, and shown to the user
		 * with the failure text, whose %1 is the reason.
		 */
		bool SaveOtrFile (const QString& name, const char *what, const QString& failure,
				const std::function<void (const QString&)>& save);
		void ProcessKeyRequests ();
		void SendQuery (const QByteArray& accountId, const QString& entryId);
		void CancelGeneration ();
		void FinishGeneration (void *key, const QByteArray& account, const QByteArray& protocol);
		void DropStaleExchanges (const QByteArray& account, const QByteArray& protocol, const QByteArray& username);
		void DispatchSmpEvent (OtrlSMPEvent event, const QByteArray& account, const QByteArray& protocol,
				const QString& username, unsigned int instance, const QString& question);
		ConnContext* FindContext (ICLEntry *entry, unsigned int instance, bool add);
		QObject* FindEntryOf (QObject *action) const;
		void RememberInjected (QObject *msg);

		friend class LibotrCall;
	};

	namespace OTR
	{
		void HandleMsgEvent (void *opdata, OtrlMessageEvent event,
				ConnContext *context, const char *message, gcry_error_t err);
	}
}
