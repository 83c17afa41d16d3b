// Each task has a category of its own and one shared by all, and a due time in the future,
// so that every task makes a new tag and is looked at by the notifier.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <tags/tagsdictionary.h>
#include <tags/tagsmanager.h>
#include <xsd/namedsettingsmanager.h>
#include <plugins/dravik/ical/icalimport.h>
#include <plugins/dravik/notifications/notificationsmanager.h>
#include <plugins/dravik/notifications/timerseam.h>
#include <plugins/dravik/storage/todostorage.h>

namespace
{
	// Set by main before the benchmarks run; it points to a local of main and is not owned here.
	QTemporaryDir *Root = nullptr;

	// Writes the calendar for a count once and hands out the same path afterwards, so that both
	// benchmarks read the same bytes. The result is empty if the file could not be written in
	// full.
	QString FilePath (int count)
	{
		const auto& path = Root->filePath (QString { "tasks-%1.ics" }.arg (count));
		if (QFile::exists (path))
			return path;

		QByteArray data = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velnor//bench//EN\r\n";
		// The due time is i seconds after midnight, wrapping after a day: task 3661 is due at
		// 01:01:01.
		for (int i = 0; i < count; ++i)
			data += "BEGIN:VTODO\r\n"
					"UID:bench-task-" + QByteArray::number (i) + "\r\n"
					"DTSTAMP:20260101T000000Z\r\n"
					"DUE:20400101T" + QTime { 0, 0 }.addSecs (i % 86400).toString ("hhmmss").toLatin1 () + "Z\r\n"
					"SUMMARY:Task number " + QByteArray::number (i) + "\r\n"
					"CATEGORIES:category " + QByteArray::number (i) + ",shared\r\n"
					"END:VTODO\r\n";
		data += "END:VCALENDAR\r\n";

		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || file.write (data) != data.size ())
			return {};
		return path;
	}

	void BM_Import (benchmark::State& state)
	{
		const auto count = static_cast<int> (state.range (0));
		QFile file { FilePath (count) };
		file.open (QIODevice::ReadOnly);
		const auto& data = file.readAll ();

		int round = 0;
		for (auto _ : state)
		{
			// A new name each round (Bench1000_1, Bench1000_2) keeps the tasks and tags of one
			// round out of the next, which the exact counts checked below rely on.
			const auto& name = QString { "Bench%1_%2" }.arg (count).arg (++round);
			Velnor::Util::NamedSettingsManager store { name };
			Velnor::TagsManager tags { store };
			Velnor::Dravik::TodoStorage storage { name };
			// It must exist before the import for its work on the new tasks to be timed; its
			// construction is not.
			new Velnor::Dravik::NotificationsManager { &storage };

			QElapsedTimer timer;
			timer.start ();
			Velnor::Dravik::ImportICalData (storage, tags, data,
					[] (int, const QString&) { return std::optional<Velnor::Dravik::MergeOptions> { Velnor::Dravik::MergeOptions {} }; });
			// What waits for the event loop (the tags written and announced) is part of the import.
			QCoreApplication::processEvents ();
			// The manual time is in seconds and leaves out building and destroying the stores.
			state.SetIterationTime (timer.nsecsElapsed () / 1e9);

			// For 1000 tasks there are 1000 categories of their own and the shared one; the row
			// count expected is one above that, 1002.
			if (storage.GetNumItems () != count || tags.rowCount () != count + 2)
				state.SkipWithError ("the import lost tasks or tags");
		}
	}

	// The script takes the time itself, after its imports and the reading of the file, so
	// interpreter start and disk access stay out of the figure.
	void BM_PythonICalendarParse (benchmark::State& state)
	{
		const auto& path = FilePath (static_cast<int> (state.range (0)));
		const auto& script = QStringLiteral (R"(
import sys, time, icalendar
data = open(sys.argv[1], 'rb').read()
start = time.perf_counter()
todos = list(icalendar.Calendar.from_ical(data).walk('VTODO'))
tags = [t.get('CATEGORIES') for t in todos]
print(time.perf_counter() - start, len(todos))
)");
		for (auto _ : state)
		{
			QProcess python;
			python.start ("/usr/bin/python3", { "-c", script, path });
			// Ten minutes at most. A missing interpreter ends up here as well, since waiting for a
			// process that never started returns false.
			if (!python.waitForFinished (600000) || python.exitCode ())
			{
				// Static, so that the bytes passed on as a bare pointer outlive this block.
				static QByteArray error;
				error = "python3-icalendar did not run: " + python.readAllStandardError ();
				state.SkipWithError (error.constData ());
				break;
			}
			// The output is "<seconds> <count>". A missing field reads as 0 and so fails the count
			// check.
			const auto& fields = python.readAllStandardOutput ().trimmed ().split (' ');
			if (fields.value (1).toInt () != state.range (0))
				state.SkipWithError ("python3-icalendar read another count of tasks");
			state.SetIterationTime (fields.value (0).toDouble ());
		}
	}
}

BENCHMARK (BM_Import)->Arg (1000)->Arg (10000)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_PythonICalendarParse)->Arg (1000)->Arg (10000)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char **argv)
{
	QTemporaryDir root;
	Root = &root;
	// The environment has to be in place before QApplication is made: the platform is chosen
	// there, and settings must land in the temporary directory.
	qputenv ("XDG_CONFIG_HOME", QFile::encodeName (root.filePath ("config")));
	qputenv ("HOME", QFile::encodeName (root.path ()));
	qputenv ("QT_QPA_PLATFORM", "offscreen");

	QApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	Velnor::RegisterTagsDictionaryType ();

	benchmark::Initialize (&argc, argv);
	benchmark::RunSpecifiedBenchmarks ();
	benchmark::Shutdown ();
}
