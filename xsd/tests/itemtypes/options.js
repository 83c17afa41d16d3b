function GetOptions ()
{
	return "alpha,beta";
}

function OptionValueToName (value)
{
	return "Name of " + value;
}
