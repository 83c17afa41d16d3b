#pragma once

namespace Velnor::SORNEL
{
	/** The settings of one filter instance. */
	class IFilterConfigurator
	{
	public:
		virtual ~IFilterConfigurator () = default;

		/** Opens the instance's settings window. */
		virtual void OpenDialog () = 0;
	};
}
