/*
 * Works through a queue of artists: asks the provider for a discography, takes out what the
 * collection holds and hands the rest to the model. The reply slots detach from the reply, report
 * to the model and call rotateQueue for the next artist. So one request is pending at a time, and
 * Current_ stays the artist that the reply is about. An empty queue ends the check with finished.
 */
#include "checker.h"
#include <algorithm>
#include <QTimer>
#include <QtDebug>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/media/idiscographyprovider.h>
#include <util/util/signature.h>
#include "checkmodel.h"
#include "releasematch.h"

namespace Velnor::SORNEL::Hobbrin
{
	// The artist list is copied here, so a later change of the schedule doesn't touch a running
	// check. The first provider found is used; with none, Provider_ is null and the check ends at
	// its first step.
	Checker::Checker (CheckModel *model, const QList<Media::ReleaseInfo::Type>& types,
			const ISornelProxy_ptr& sornelProxy, const ICoreProxy_ptr& proxy, QObject *parent)
	: QObject { parent }
	, Model_ { model }
	, SornelProxy_ { sornelProxy }
	, Types_ { types }
	, Artists_ { model->GetScheduledArtists () }
	, Provider_ { proxy->GetPluginsManager ()->GetAllOfInterface<Media::IDiscographyProvider*> ().value (0) }
	{

		const auto signature = VELNOR_FUNC_INFO;
		QTimer::singleShot (0, this,
				[this, signature]
				{
					if (Provider_)
					{
						rotateQueue ();
						return;
					}

					qWarning () << signature << "no providers :(";
					emit finished ();
					deleteLater ();
				});
	}

	int Checker::GetRemainingCount () const
	{
		return Artists_.size ();
	}

	QList<Media::ReleaseInfo::Type> Checker::GetTypes () const
	{
		return Types_;
	}

	void Checker::rotateQueue ()
	{
		// Sent before the next artist is taken, so the count still includes it: with 3 artists the
		// calls send 3, 2, 1 and then 0, just before finished.
		emit progress (Artists_.size ());

		if (Artists_.isEmpty ())
		{
			emit finished ();
			return;
		}

		Current_ = Artists_.takeFirst ();

		const auto pending = Provider_->GetDiscography (Current_.Name_);
		if (!pending)
		{
			qWarning () << VELNOR_FUNC_INFO << "no request for" << Current_.Name_;
			// An empty report still marks the artist as checked.
			Model_->SetMissingReleases ({}, Current_);
			rotateQueue ();
			return;
		}

		const auto replyObj = pending->GetQObject ();
		connect (replyObj,
				SIGNAL (ready ()),
				this,
				SLOT (handleDiscoReady ()));
		connect (replyObj,
				SIGNAL (error (QString)),
				this,
				SLOT (handleDiscoError ()));
	}

	void Checker::DetachSender ()
	{
		if (const auto replyObj = sender ())
			disconnect (replyObj, nullptr, this, nullptr);
	}

	void Checker::handleDiscoError ()
	{
		DetachSender ();

		qDebug () << VELNOR_FUNC_INFO << Current_.Name_;
		Model_->SetMissingReleases ({}, Current_);
		rotateQueue ();
	}

	void Checker::handleDiscoReady ()
	{
		// Read before DetachSender, because sender () no longer gives the reply once its
		// connection is cut.
		const auto pending = qobject_cast<Media::IPendingDisco*> (sender ());
		DetachSender ();
		if (!pending)
		{
			qWarning () << VELNOR_FUNC_INFO << "the reply for" << Current_.Name_ << "is no pending discography";
			Model_->SetMissingReleases ({}, Current_);
			rotateQueue ();
			return;
		}

		auto releases = pending->GetReleases ();
		for (auto i = releases.begin (); i != releases.end (); )
			if (Types_.contains (i->Type_))
				++i;
			else
				i = releases.erase (i);

		bool foundAny = false;
		for (const auto& album : Current_.Albums_)
		{
			const auto pos = std::find_if (releases.begin (), releases.end (),
					[&album] (const Media::ReleaseInfo& release)
					{
						return AlbumMatchesRelease (album->Name_, album->Year_, release.Name_, release.Year_);
					});
			if (pos == releases.end ())
				continue;

			// A matched release is used up, so one release can't stand for two albums. What is
			// left after the loop is missing: of 5 releases with 2 matched, 3 are reported.
			releases.erase (pos);
			foundAny = true;
		}

		// If no album is recognised, the discography may belong to another artist of the same
		// name, so its releases are logged but not shown as missing.
		if (foundAny)
			Model_->SetMissingReleases (releases, Current_);
		else
		{
			qWarning () << VELNOR_FUNC_INFO << "we probably found something different for" << Current_.Name_;
			for (const auto& release : releases)
				qWarning () << "\t" << release.Year_ << release.Name_;
			Model_->SetMissingReleases ({}, Current_);
		}

		rotateQueue ();
	}
}
