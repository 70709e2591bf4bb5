// A program to sign in the signature tests; it is never run.
int main()
{
    return 0;
}
