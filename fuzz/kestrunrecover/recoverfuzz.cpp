// Reads arbitrary bytes as the recover data of a timeline tab, as the plug-in does when the
// program restores or clones tabs. What is read must write back to data that reads the same.
#include <plugins/tolvek/kestrun/recoverdata.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::Tolvek::Kestrun;

	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& read = ReadRecoverData (bytes);
	VELNOR_FUZZ_CHECK (read.TabClass_ == ReadRecoverClass (bytes));
	if (read.TabClass_.isEmpty ())
	{
		VELNOR_FUZZ_CHECK (read.Params_.isEmpty ());
		return 0;
	}

	const auto& again = ReadRecoverData (WriteRecoverData (read.TabClass_.toUtf8 (), read.Params_));
	VELNOR_FUZZ_CHECK (again.TabClass_ == read.TabClass_);
	VELNOR_FUZZ_CHECK (again.Params_ == read.Params_);
	return 0;
}
