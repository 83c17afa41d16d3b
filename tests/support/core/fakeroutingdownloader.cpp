/*
 * Answers download queries through Answer () and accepts each job whatever that answer was; speeds
 * are zero and the task controls do nothing.
 */
#include "fakeroutingdownloader.h"

namespace Velnor::TestSupport
{
	qint64 FakeRoutingDownloader::GetDownloadSpeed () const
	{
		return 0;
	}

	qint64 FakeRoutingDownloader::GetUploadSpeed () const
	{
		return 0;
	}

	void FakeRoutingDownloader::StartAll ()
	{
	}

	void FakeRoutingDownloader::StopAll ()
	{
	}

	void FakeRoutingDownloader::KillTask (int)
	{
	}

	HandleTestResult FakeRoutingDownloader::CouldDownload (const Entity&) const
	{
		return Answer ();
	}

	int FakeRoutingDownloader::AddJob (Entity entity)
	{
		Received_ << entity;
		// Incremented before returning, so JobID_ equals the ID just given: 1, then 2.
		return ++JobID_;
	}
}
