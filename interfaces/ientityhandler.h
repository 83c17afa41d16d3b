#pragma once

#include <QtPlugin>
#include <interfaces/structures.h>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** A plug-in's answer to whether it can take an entity. A priority of 0
	 * or less means it cannot; DropLower_ discards lower candidates of the
	 * same kind.
	 */
	struct HandleTestResult
	{
		int Priority_ = 0;
		bool DropLower_ = false;

		HandleTestResult () = default;

		HandleTestResult (int priority)
		: Priority_ { priority }
		{
		}

		HandleTestResult (int priority, bool dropLower)
		: Priority_ { priority }
		, DropLower_ { dropLower }
		{
		}
	};

	using EntityTestHandleResult = HandleTestResult;

	/** Implemented by plug-ins that handle entities.
	 */
	class IEntityHandler
	{
	public:
		virtual HandleTestResult CouldHandle (const Entity& entity) const = 0;

		virtual void Handle (Entity entity) = 0;

		virtual ~IEntityHandler () {}
	};
}

Q_DECLARE_INTERFACE (Velnor::IEntityHandler, VELNOR_IID_IENTITYHANDLER)
