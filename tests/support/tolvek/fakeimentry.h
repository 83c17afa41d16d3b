#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/ientryqueries.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/imucperms.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include "switchableinterfaces.h"

namespace Velnor::TestSupport
{
	class FakeImAccount;
	class FakeImHost;
	class FakeImMessage;
	class FakeImWire;

	/** The object a request of an entry or account returns: a ping, a version
	 * or last-activity request. The test answers when it likes; each of its two
	 * interfaces can be switched off (an object that is no pending request of
	 * that kind).
	 */
	class FakeImPending : public SwitchableInterfaces
						, public Tolvek::IPendingPing
						, public Tolvek::IPendingLastActivityRequest
	{
		Q_OBJECT
	public:
		int RoundTripMs_ = 0;
		int ElapsedSeconds_ = 0;
		Context Context_ = Context::Activity;
		/** The variant asked for. */
		QString Variant_;

		explicit FakeImPending (QObject *parent, const QString& variant = {});

		int RoundTripMs () const override;
		int ElapsedSeconds () const override;
		Context RequestContext () const override;

		void AnswerPing (int ms);
		void AnswerLastActivity (int seconds, Context context);
		/** The asking entry's client information of the variant gets the keys, then versionReceived. */
		void AnswerVersion (const QVariantMap& info);
	signals:
		void replyReceived (int ms);
		void versionReceived ();
		void gotLastActivity ();
	};

	/** A contact, room or participant of the fake host.
	 *
	 * Its answers are public members to script; the calls it gets are
	 * appended to Calls_ ("SetRoomSubject:text"). The room interfaces are
	 * offered by rooms, the other optional ones by every entry; each can be
	 * switched off.
	 */
	class FakeImEntry : public SwitchableInterfaces
					  , public Tolvek::ICLEntry
					  , public Tolvek::IMUCEntry
					  , public Tolvek::IMUCPerms
					  , public Tolvek::IMetaInfoEntry
					  , public Tolvek::IHaveQueriableVersion
					  , public Tolvek::IHaveEntityTime
					  , public Tolvek::IHavePings
					  , public Tolvek::IHaveDirectedStatus
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::ICLEntry)

		FakeImHost *Host_;
		QPointer<FakeImAccount> Account_;
		int Kind_;
		QPointer<FakeImEntry> Room_;
		QList<QPointer<FakeImMessage>> History_;
	public:
		QString Name_;
		QString Id_;
		QString VisibleId_;
		QStringList Resources_;
		QMap<QString, QVariantMap> ClientInfo_;
		Tolvek::EntryStatus Status_;
		QStringList Calls_;

		QList<QPair<QString, QVariant>> MetaInfo_;

		// Rooms.
		QString Subject_;
		QList<QPointer<FakeImEntry>> Participants_;
		/** Listed after the participants: objects that are no entries. */
		QList<QPointer<QObject>> OtherParticipants_;
		QMap<QObject*, QString> RealIds_;
		QVariantMap JoinData_;
		QMap<QByteArray, QList<QByteArray>> Perms_;
		Perm_t KickPerm_ { "role", "none" };
		Perm_t BanPerm_ { "affiliation", "outcast" };
		bool MayChangePerm_ = true;
		QMap<QByteArray, QString> PermNames_;

		/** The objects requests returned, newest last. */
		QList<QPointer<FakeImPending>> Pending_;
		/** Whether RequestVersion and SendPing return an object (else null). */
		bool GivesPending_ = true;

		/** The wire that carries messages sent to this entry, if any. */
		QPointer<FakeImWire> Wire_;

		FakeImEntry (FakeImHost *host, FakeImAccount *account, int kind,
				const QString& name, const QString& id, FakeImEntry *room = nullptr);

		FakeImHost* GetHost () const;
		/** The newest object a request returned, or null. */
		FakeImPending* LastPending () const;

		/** New vCard data, then vcardUpdated. */
		void UpdateMetaInfo (const QList<QPair<QString, QVariant>>& info);
		/** The variant's client information gets the keys, then entityTimeUpdated. */
		void UpdateEntityTime (const QString& variant, const QVariantMap& info);

		FakeImEntry* GetRoom () const;
		void AddParticipant (FakeImEntry *participant);

		/** Appends a shown message to the chat history. */
		void AppendHistory (FakeImMessage *message);

		// ICLEntry
		QObject* AsObject () override;
		Tolvek::IAccount* OwningAccount () const override;
		int EntryKind () const override;
		QString DisplayName () const override;
		QString EntryId () const override;
		QString VisibleId () const override;
		QStringList EntryResources () const override;
		Tolvek::IMessage* MakeOutgoingMessage (Tolvek::IMessage::Type type,
				const QString& variant, const QString& body) override;
		ICLEntry* ParentCLEntry () const override;
		QList<Tolvek::IMessage*> ChatHistory () const override;
		QVariantMap ClientInfo (const QString& variant) const override;

		// IMUCEntry
		QString RoomSubject () const override;
		void SetRoomSubject (const QString& subject) override;
		QList<QObject*> ListParticipants () override;
		void LeaveRoom (const QString& message) override;
		void SetOwnNick (const QString& nick) override;
		QString ParticipantRealId (QObject *participant) const override;
		QVariantMap RoomJoinData () const override;
		void InviteToRoom (const QString& id, const QString& reason) override;

		// IMUCPerms
		QMap<QByteArray, QList<QByteArray>> PossiblePerms () const override;
		Perm_t KickPerm () const override;
		Perm_t BanPerm () const override;
		bool MayChangePerm (QObject *participant, const QByteArray& permClass, const QByteArray& perm) const override;
		void SetPerm (QObject *participant, const QByteArray& permClass,
				const QByteArray& perm, const QString& reason) override;
		QString PermDisplayName (const QByteArray& perm) const override;
		void SetPermById (const QString& id, const QByteArray& permClass,
				const QByteArray& perm, const QString& reason) override;

		// Queries
		QList<QPair<QString, QVariant>> MetaInfo () const override;
		QObject* RequestVersion (const QString& variant) override;
		void RequestEntityTime (const QString& variant) override;
		QObject* SendPing (const QString& variant) override;
		void SendDirectedStatus (const Tolvek::EntryStatus& status, const QString& variant) override;
	signals:
		void vcardUpdated ();
		void entityTimeUpdated ();
		void statusChanged (const Velnor::Tolvek::EntryStatus& status, const QString& variant);
	};
}
