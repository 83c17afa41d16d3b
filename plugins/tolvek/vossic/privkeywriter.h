#pragma once

#include <gcrypt.h>
extern "C"
{
#include <libotr/userstate.h>
}

class QIODevice;
class QString;

namespace Velnor::Tolvek::Vossic
{
	/** Writes the private keys of the state to the key file at path.
	 *
	 * The keys go to "<path>.new" (mode 0600) first; only when libotr reads
	 * that file back does it replace the key file. Throws std::runtime_error
	 * on failure; the old key file then stays as it was.
	 */
	void WriteKeys (OtrlUserState state, const QString& path);

	/** Writes the advanced printed form of the S-expression to the device.
	 */
	void WriteSexp (QIODevice *device, gcry_sexp_t sexp);
}
