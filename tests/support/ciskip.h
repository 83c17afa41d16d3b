#pragma once

#include <QtTest>

namespace Velnor::TestSupport
{
	/** Whether the tests run in CI (the variable CI set, as CI services set it to "true"),
	 * where every test is expected to run.
	 */
	inline bool InCI ()
	{
		const auto& value = qEnvironmentVariable ("CI");
		return !value.isEmpty () && value != "0" && value != "false";
	}
}

/** Skips the current test with the text, or fails it in CI: a skip there would count
 * a test that never ran as passed.
 */
#define VELNOR_SKIP_OUTSIDE_CI(text) \
	do \
	{ \
		if (::Velnor::TestSupport::InCI ()) \
			QFAIL (qPrintable (QString { "cannot run in CI: " } + (text))); \
		QSKIP (text); \
	} while (false)
