// Uploads a 400 MiB sparse file (100 chunks) with at most 64 open descriptors, and
// reports how many were open after the first chunk and at most later on.
// Exit code 0 when the file was committed and the descriptors did not grow.
#include <cstdio>
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include "servicekit.h"

using namespace Velnor::Cumbrel;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;

namespace
{
	// The listing opens the directory itself, so its own descriptor is in the count; it is there
	// each time and cancels out when two counts are compared. Sockets and pipes appear as links
	// without a target file, which QDir::System lets through.
	int OpenDescriptors ()
	{
		return QDir { "/proc/self/fd" }.entryList (QDir::Files | QDir::System | QDir::NoDotAndDotDot).size ();
	}
}

int main (int argc, char **argv)
{
	// Set before QApplication exists, so the descriptors Qt opens count against the 64 as well.
	const rlimit limit { 64, 64 };
	if (setrlimit (RLIMIT_NOFILE, &limit))
		return 3;

	QApplication app { argc, argv };
	SetUpApplication ();
	QTemporaryDir dir;
	const auto& path = dir.filePath ("large.bin");
	{
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || !file.resize (400LL * 1024 * 1024))
			return 4;
	}

	// Stays 2 if the ten-minute timer ends the loop before either signal does.
	int result = 2;
	{
		ServiceWorld world;
		if (!world.Start ({ Record ("Home", true, "42") }) || !world.Login ("Home"))
			return 5;
		const auto account = world.World_.Find ("Home");

		int afterFirst = -1;
		int most = 0;
		QEventLoop loop;
		QObject::connect (account, &Account::upProgress, &loop,
				[&] (quint64 done, quint64, const QString&)
				{
					const auto open = OpenDescriptors ();
					// Progress beyond one chunk first comes from the second chunk; the count at
					// that moment is the level that later chunks are held to.
					if (afterFirst < 0 && done > static_cast<quint64> (DriveManager::ChunkSize))
						afterFirst = open;
					most = std::max (most, open);
				});
		QObject::connect (account, &Account::upFinished, &loop, [&] { result = 0; loop.quit (); });
		QObject::connect (account, &Account::upError, &loop,
				[&] (const QString& error) { std::printf ("error: %s\n", qPrintable (error)); result = 1; loop.quit (); });
		QTimer::singleShot (600000, &loop, &QEventLoop::quit);
		account->UploadFile (path, {}, UploadType::NewFile, {});
		loop.exec ();

		const auto size = world.Service_.GetEntry ("/large.bin").Size_;
		std::printf ("committed %lld descriptors %d then at most %d\n", static_cast<long long> (size), afterFirst, most);
		// A slack of four allows for passing changes; one descriptor left open per chunk would
		// exceed it within a few of the 100 chunks.
		if (result == 0 && (size != 400LL * 1024 * 1024 || most > afterFirst + 4))
			result = 6;
	}
	std::fflush (stdout);
	return result;
}
