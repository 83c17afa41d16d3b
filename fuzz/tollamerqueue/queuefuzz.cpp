// Fills the scrobbler's store with arbitrary keys and values (the input split at NUL bytes
// into key and value fields, see Fuzz::FillSettings) and loads the queue of the account
// ("http://fuzz.example/", "user") from it, as a session does when it starts. Every loaded
// track has a valid time, no more are loaded than the store holds, and the queue saved with
// its first track in flight loads again as it was.
//
// The queue's group is "Queues/http:/fuzz.example/user": "LastSubmit/<key>" and
// "Items/<n>/<key>", with "Items/size".
#include <cstdint>
#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <plugins/tollamer/tracksubmission.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Tollamer;

namespace
{
	const QUrl Url { "http://fuzz.example/" };
	const QString Login { "user" };

	bool Same (const QList<TrackSubmission>& left, const QList<TrackSubmission>& right)
	{
		if (left.size () != right.size ())
			return false;
		for (int i = 0; i < left.size (); ++i)
		{
			const auto& a = left.at (i);
			const auto& b = right.at (i);
			if (a.Info_.Artist_ != b.Info_.Artist_ || a.Info_.Album_ != b.Info_.Album_ ||
					a.Info_.Title_ != b.Info_.Title_ || a.Info_.Length_ != b.Info_.Length_ ||
					a.Info_.TrackNumber_ != b.Info_.TrackNumber_ || a.Timestamp_ != b.Timestamp_)
				return false;
		}
		return true;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (&Fuzz::DropMessages);
	// Every input writes the store.
	Fuzz::PlaceConfigHomeInMemory ();
	QCoreApplication::setOrganizationName ("Fuzz");
	QCoreApplication::setApplicationName ("Velnor");
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();

	{
		const auto settings = OpenQueueGroup (Url, Login);
		settings->clear ();
		settings->endGroup ();
		settings->endGroup ();
		settings->endGroup ();
		Fuzz::FillSettings (*settings, Fuzz::SplitArguments (data, size));
	}

	QList<TrackSubmission> queue;
	int present = 0;
	{
		const auto settings = OpenQueueGroup (Url, Login);
		queue = ReadQueue (*settings);
		settings->beginGroup ("Items");
		present = settings->childGroups ().size () + 1;
	}
	VELNOR_FUZZ_CHECK (queue.size () <= present);
	for (const auto& item : queue)
	{
		VELNOR_FUZZ_CHECK (item.IsPresent ());
		VELNOR_FUZZ_CHECK (item.Info_.Genres_.isEmpty () && !item.Info_.Year_ && item.Info_.Other_.isEmpty ());
	}

	// ReadSubmission alone, on the group itself: a record exactly when its time is valid.
	{
		const auto settings = OpenQueueGroup (Url, Login);
		const auto& record = ReadSubmission (*settings);
		VELNOR_FUZZ_CHECK (record.IsPresent () == record.Timestamp_.isValid ());
	}

	{
		const auto settings = OpenQueueGroup (Url, Login);
		WriteQueue (*settings, queue.value (0), queue.mid (1));
	}
	const auto settings = OpenQueueGroup (Url, Login);
	VELNOR_FUZZ_CHECK (Same (ReadQueue (*settings), queue));
	return 0;
}
