#pragma once

#include <interfaces/idownload.h>
#include "fakeroutingplugin.h"

namespace Velnor::TestSupport
{
	/** A downloader for entity routing: CouldDownload () gives the set
	 * answer, AddJob () records the entity and returns the next job ID,
	 * which stays in JobID_ (the first job is 1).
	 */
	class FakeRoutingDownloader : public FakeRoutingPlugin
								, public IDownload
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IDownload)
	public:
		int JobID_ = 0;

		using FakeRoutingPlugin::FakeRoutingPlugin;

		qint64 GetDownloadSpeed () const override;
		qint64 GetUploadSpeed () const override;
		void StartAll () override;
		void StopAll () override;
		void KillTask (int id) override;
		HandleTestResult CouldDownload (const Entity& entity) const override;
		int AddJob (Entity entity) override;
	};
}
