#pragma once

#include <QString>

namespace Velnor
{
	/** The stored form of a start-up password: the lower-case hexadecimal SHA-1 digest
	 * of its UTF-8 bytes.
	 */
	QString DigestStartupPassword (const QString& password);

	/** Asks for the start-up password if storedDigest is not empty.
	 *
	 * @return whether start-up may go on (no password, or the right one entered); a wrong
	 * non-empty entry is reported to the user first.
	 */
	bool AskStartupPassword (const QString& storedDigest);
}
