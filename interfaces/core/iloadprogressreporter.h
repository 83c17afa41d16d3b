#pragma once

#include <memory>
#include <QString>

namespace Velnor
{
	/** One progress item: a titled counter between a minimum and a maximum.
	 */
	class ILoadProcess
	{
	public:
		virtual ~ILoadProcess () {}

		virtual void ReportValue (int value) = 0;
		virtual void Increment () = 0;
	};

	using ILoadProcess_ptr = std::shared_ptr<ILoadProcess>;

	class ILoadProgressReporter
	{
	public:
		virtual ~ILoadProgressReporter () {}

		virtual ILoadProcess_ptr InitiateProcess (const QString& title, int min, int max) = 0;
	};

	using ILoadProgressReporter_ptr = std::shared_ptr<ILoadProgressReporter>;
}
