#pragma once

#include <QByteArray>
#include <gst/gst.h>

namespace Velnor::SORNEL
{
	class IFilterConfigurator;
	class IPath;

	/** One instance of an audio filter in the player's pipeline. */
	class IFilterElement
	{
	public:
		virtual ~IFilterElement () = default;

		virtual QByteArray EffectId () const = 0;
		virtual QByteArray InstanceId () const = 0;
		virtual IFilterConfigurator* GetConfigurator () const = 0;

		/** Called once the element is in the pipeline. */
		virtual void PostAdd (IPath*)
		{
		}

		/** The element with the pads "sink" and "src" that the player links into its
		 * audio chain; the player owns it from then on.
		 */
		virtual GstElement* PipelineElement () const = 0;
	};
}
