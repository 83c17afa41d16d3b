#pragma once

#include <QObject>
#include "smpmethod.h"

namespace Velnor::Tolvek
{
	class ICLEntry;
}

namespace Velnor::Tolvek::Vossic
{
	/** The user's side of checking one contact's identity: puts the peer's
	 * requests to the user, passes the answers on and shows the outcome.
	 *
	 * A child of the entry's object. The peer's request names libotr's
	 * instance of the peer, so that the answer finds its conversation again.
	 */
	class Authenticator : public QObject
	{
		Q_OBJECT

		ICLEntry * const Entry_;
		const QString VisibleId_;
		const QString Name_;
	public:
		explicit Authenticator (ICLEntry *entry);
		~Authenticator () override;

		ICLEntry* GetEntry () const;

		void AskFor (SmpMethod method, const QString& question, unsigned int instance);
		void Initiate ();

		void Failed ();
		void Cheated ();
		void Success ();
	signals:
		void gotReply (SmpMethod method, const QString& answer, unsigned int instance);
		void abortSmp (unsigned int instance);
		void initiateRequested (Velnor::Tolvek::ICLEntry *entry, SmpMethod method,
				const QString& question, const QString& answer);
		void destroyingAuth (Velnor::Tolvek::ICLEntry *entry);
	private:
		QString Names () const;
	};
}
