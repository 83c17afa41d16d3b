#pragma once

#include <QStringList>

namespace Velnor::Faltrane
{
	/** Joins arguments into one command line that QProcess::splitCommand() splits
	 * back into them.
	 *
	 * Arguments without blanks and quotes are joined by single blanks as they are;
	 * any other is put in double quotes, each quote in it tripled. Empty arguments
	 * have no such form and are left out.
	 */
	QString JoinCommand (const QStringList& args);
}
