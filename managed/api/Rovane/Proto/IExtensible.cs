// The serialiser's extensible-message contract as scripts see it: a script
// message that keeps the fields its type does not describe implements
// IExtensible and hands out a BufferExtension (made on request), in which the
// serialiser keeps those fields so that writing the message again loses nothing.
namespace Rovane.Proto
{
    public interface IExtensible
    {
        // The message's extension store; null when it has none and `createIfMissing` is false.
        BufferExtension GetExtensionObject(bool createIfMissing);
    }
}
