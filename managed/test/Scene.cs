// Transforms, colliders, copies and destruction as a game's scripts use them.
using Rovane.Engine;

namespace Fixtures
{
    public static class SceneScripts
    {
        public static SceneObject Make(string name) { return new SceneObject(name); }

        public static string Describe(Vector3 v) { return v.x.ToString("F1") + "," + v.y.ToString("F1") + "," + v.z.ToString("F1"); }

        public static void Place(SceneObject target, float x, float y, float z) { target.transform.position = new Vector3(x, y, z); }
        public static void PlaceLocally(SceneObject target, float x) { target.transform.localPosition = new Vector3(x, 0f, 0f); }
        public static void Scale(SceneObject target, float factor) { target.transform.localScale = new Vector3(factor, factor, factor); }
        public static void Turn(SceneObject target, float degreesAboutY) { target.transform.rotation = Quaternion.Euler(0f, degreesAboutY, 0f); }
        public static string Position(SceneObject target) { return Describe(target.transform.position); }
        public static string LocalPosition(SceneObject target) { return Describe(target.transform.localPosition); }

        public static void Adopt(SceneObject parent, SceneObject child) { child.transform.parent = parent.transform; }
        public static string ParentName(SceneObject child)
        {
            Transform parent = child.transform.parent;
            return parent == null ? "none" : parent.sceneObject.name;
        }
        public static string Found(SceneObject root, string path)
        {
            Transform found = root.transform.Find(path);
            return found == null ? "none" : found.sceneObject.name + " of " + root.transform.childCount;
        }
        public static bool SameWrappers(SceneObject target)
        {
            return ReferenceEquals(target.transform, target.GetComponent<Transform>())
                && ReferenceEquals(target.transform.sceneObject, target);
        }

        public static string Colliders(SceneObject target)
        {
            BoxCollider box = target.AddComponent<BoxCollider>();
            box.size = new Vector3(2f, 3f, 4f);
            box.isTrigger = true;
            SphereCollider sphere = target.AddComponent<SphereCollider>();
            sphere.radius = 1.5f;
            Collider first = target.GetComponent<Collider>();
            return Describe(box.size) + " " + box.isTrigger + " " + sphere.radius + " " + (first == box);
        }

        public static string Copy(SceneObject original)
        {
            SceneObject copy = Object.Instantiate(original);
            return copy.name + " " + ReferenceEquals(copy, original) + " " + Describe(copy.transform.position);
        }

        public static void Destroy(Object target) { Object.Destroy(target); }
        public static Text AddText(SceneObject target) { return target.AddComponent<Text>(); }
        public static bool Alive(Object target) { return target.isAlive; }
    }
}
