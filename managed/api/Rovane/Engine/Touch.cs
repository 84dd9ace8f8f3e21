// One finger on the screen, as of the current frame. The pointer counts as
// finger 0 while its primary button is held (and in the frames of its press
// and release).
namespace Rovane.Engine
{
    public enum TouchPhase { Began, Moved, Stationary, Ended, Canceled }

    public struct Touch
    {
        public int fingerId;
        // Screen pixels, origin at the bottom left.
        public Vector2 position;
        // The move since the last frame, in pixels.
        public Vector2 deltaPosition;
        public TouchPhase phase;
    }
}
