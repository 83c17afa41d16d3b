#pragma once

#include <QList>
#include <QObject>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/media/audiostructs.h>
#include <interfaces/sornel/collection.h>
#include <interfaces/sornel/isornelproxy.h>

namespace Velnor::Media
{
	class IDiscographyProvider;
}

namespace Velnor::SORNEL::Hobbrin
{
	class CheckModel;

	/** One check: asks a discography provider for each scheduled artist in turn and
	 * reports the releases of the chosen kinds that the collection lacks.
	 */
	class Checker : public QObject
	{
		Q_OBJECT

		CheckModel * const Model_;
		const ISornelProxy_ptr SornelProxy_;
		const QList<Media::ReleaseInfo::Type> Types_;
		Collection::Artists_t Artists_;
		Media::IDiscographyProvider * const Provider_;
		Collection::Artist Current_;
	public:
		/** The first step comes on the next turn of the event loop, after the creator
		 * has connected to the checker.
		 */
		Checker (CheckModel *model, const QList<Media::ReleaseInfo::Type>& types,
				const ISornelProxy_ptr& sornelProxy, const ICoreProxy_ptr& proxy, QObject *parent);

		/** The artists still to ask, the one asked now excluded. */
		int GetRemainingCount () const;
		QList<Media::ReleaseInfo::Type> GetTypes () const;
	private slots:
		void rotateQueue ();
		void handleDiscoReady ();
		void handleDiscoError ();
	private:
		/** Forgets the reply that answered, so that it moves the check on once. */
		void DetachSender ();
	signals:
		void finished ();
		void progress (int remaining);
	};
}
