/*
 * Measures how long the program takes to quit with 100,000 keys in its settings store. Each
 * iteration fills a new sandbox, starts the program there, waits for its main window and times
 * only the termination. The exit code and the last key are then checked, so that a quick quit that
 * loses settings does not pass as a result.
 */
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <tests/support/childprocess.h>

namespace
{
	void BM_Quit (benchmark::State& state)
	{
		const auto keys = static_cast<int> (state.range (0));
		for (auto _ : state)
		{
			Velnor::Sandbox sandbox;
			// Another build of the program to compare with.
			if (const auto& other = qEnvironmentVariable ("VELNOR_BENCH_PROGRAM"); !other.isEmpty ())
				sandbox.SetProgram (other);
			QVariantMap values;
			for (int i = 0; i < keys; ++i)
				values [QString { "BenchKey%1" }.arg (i)] = QString { "value %1" }.arg (i);
			sandbox.WriteSettings (values);

			const auto program = sandbox.Start ({ "--nolog" });
			QByteArray out;
			// Loading the store is part of this wait, hence the limit of ten minutes.
			if (!Velnor::WaitForOutput (*program, out, "the main window is shown", QProcess::StandardOutput, 600000))
			{
				state.SkipWithError ("the program did not start");
				break;
			}

			QElapsedTimer timer;
			timer.start ();
			const auto code = Velnor::Terminate (*program);
			state.SetIterationTime (timer.nsecsElapsed () / 1e9);
			// The last key, BenchKey99999 here, stands for the whole store.
			if (code)
				state.SkipWithError ("the program did not quit normally");
			else if (sandbox.ReadSetting (QString { "BenchKey%1" }.arg (keys - 1)).toString () != QString { "value %1" }.arg (keys - 1))
				state.SkipWithError ("the store lost keys");
		}
	}
}

BENCHMARK (BM_Quit)->Arg (100000)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char **argv)
{
	QCoreApplication app { argc, argv };
	benchmark::Initialize (&argc, argv);
	benchmark::RunSpecifiedBenchmarks ();
	benchmark::Shutdown ();
}
