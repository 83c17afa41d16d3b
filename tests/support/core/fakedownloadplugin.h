#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <interfaces/idownload.h>
#include <interfaces/structures.h>
#include "fakeplugin.h"

class QNetworkAccessManager;

namespace Velnor::TestSupport
{
	/** A download plug-in for tests.
	 *
	 * It accepts entities whose payload is a URL (priority 1000; Priority_
	 * overrides it), records each job and numbers jobs from FirstJobID_.
	 * With AutoFetch_ it fetches http(s) URLs itself, writes the body to the
	 * job's Location_ and reports the job; otherwise the test reports jobs
	 * with FinishJob () and FailJob ().
	 */
	class FakeDownloadPlugin : public FakePlugin
							 , public IDownload
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IDownload)

		QNetworkAccessManager *NAM_ = nullptr;
		int NextID_ = 0;
		QHash<int, Entity> Jobs_;
	public:
		/** A priority to answer for every entity, or -1 for the default rule.
		 */
		int Priority_ = -1;
		int FirstJobID_ = 1;
		bool AutoFetch_ = false;

		/** Every entity given to AddJob (), in order.
		 */
		QList<Entity> AddedJobs_;
		QList<int> KilledJobs_;

		explicit FakeDownloadPlugin (QObject *parent = nullptr);

		Entity GetJob (int id) const;

		/** Writes the content to the job's Location_, then emits jobFinished.
		 */
		void FinishJob (int id, const QByteArray& content);

		/** Emits jobFinished without writing anything.
		 */
		void ReportFinished (int id);

		/** Emits jobError for the job.
		 */
		void FailJob (int id, IDownload::Error error);

		qint64 GetDownloadSpeed () const override;
		qint64 GetUploadSpeed () const override;
		void StartAll () override;
		void StopAll () override;
		HandleTestResult CouldDownload (const Entity& entity) const override;
		int AddJob (Entity entity) override;
		void KillTask (int id) override;
	private:
		void Fetch (int id, const Entity& entity);
	signals:
		void jobFinished (int id);
		void jobError (int id, IDownload::Error error);
	};
}
