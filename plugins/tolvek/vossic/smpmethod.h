#pragma once

namespace Velnor::Tolvek::Vossic
{
	/** The two ways of checking a contact's identity. */
	enum class SmpMethod
	{
		/** The peer must answer a question; the answer is the secret. */
		Question,
		/** Both sides type the same secret. */
		SharedSecret
	};
}
